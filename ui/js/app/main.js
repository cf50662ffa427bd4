// The page's entry: boots the viewer shell.
import { boot } from './boot.js';

boot().catch((err) => console.error('启动失败', err));
