// The viewer's own rows of the action table, in the keyboard map's order of precedence.
import { state } from './state.js';
import { activeViewer } from './viewers.js';
import { $ } from './dom.js';
import { addActions } from './actions.js';
import { pickFile } from './bridge.js';
import { toast } from './feedback.js';
import { openByPath } from './opening.js';
import {
  goPage, pageStep, setZoom, fitWidth, fitPage, toggleSpread, rotatePage, rotateAllPages, resetRotation, current, zoom,
} from './pageview.js';
import { closeTab, cycleTab } from './tabs.js';
import { isTabListOpen, closeTabList, toggleTabList } from './tab-list-menu.js';
import { isSettingsOpen, openSettings, closeSettings } from './settings.js';
import { hasSelectedText, selectedPageText, copySelection, copyCurrentText, nonSpaceCount, currentTextLayer, selectNodeText } from './copy.js';
import { toggleRail } from './rail.js';
import { toggleOutline } from './outline.js';
import { toggleSignaturePanel } from './signature-panel.js';
import { exportCurrentPage, exportAllPng, exportSavePdf } from './export-actions.js';
import { printActiveDocument } from './print-action.js';
import { showProperties } from './properties-dialog.js';
import { togglePresentation } from './presentation.js';

export const ZOOM_STEP = 1.2;

const hasDoc = () => !!activeViewer()?.engine;
const lastPage = () => Math.max(0, (activeViewer()?.pageCount ?? 1) - 1);

/**
 * Tab as the platforms report it: WebKitGTK gives Shift+Tab the key name of the X keysym
 * ("ISO_Left_Tab"), sometimes without the shift flag. Ctrl+Tab wants Ctrl itself, not Meta.
 */
const BACK_TAB_KEYS = new Set(['iso_left_tab', 'backtab']);
const isTabKey = (e, k) => k === 'tab' || BACK_TAB_KEYS.has(k) || e.code === 'Tab';
const isBackTab = (e, k) => e.shiftKey || BACK_TAB_KEYS.has(k);
const ctrlTab = (back) => (e, k) => e.ctrlKey && isTabKey(e, k) && isBackTab(e, k) === back;

export async function pickAndOpen() {
  const picked = await pickFile();
  if (picked?.path) openByPath(picked.path);
}

export function registerViewerActions() {
  addActions({
    closeSettings: { label: '关闭设置', run: closeSettings, enabled: isSettingsOpen, keys: ['Escape'], prevent: true },
    closeTabList: { label: '关闭标签页列表', run: closeTabList, enabled: isTabListOpen, keys: ['Escape'], prevent: true },
    copySelection: {
      label: () => `复制选中内容（${nonSpaceCount(selectedPageText())} 字）`,
      run: copySelection,
      enabled: () => !!selectedPageText(),
      keys: ['Ctrl+C'],
    },
    // The platform's copy of an empty or blank selection would replace what the clipboard holds.
    copyNothing: {
      label: '复制（未选中文字）',
      run: copySelection,
      enabled: () => !hasSelectedText(),
      keys: ['Ctrl+C'],
    },
    selectPageText: {
      label: '全选本页文字',
      run: () => selectNodeText(currentTextLayer()),
      enabled: () => hasDoc() && !!currentTextLayer(),
      keys: ['Ctrl+A'],
    },
    open: { label: '打开', run: pickAndOpen, keys: ['Ctrl+O'] },
    closeTab: { label: '关闭标签页', run: () => { if (state.activeTabId != null) closeTab(state.activeTabId); }, keys: ['Ctrl+W'] },
    nextTab: { label: '下一个标签页', run: () => cycleTab(1), keys: [ctrlTab(false)], prevent: true },
    prevTab: { label: '上一个标签页', run: () => cycleTab(-1), keys: [ctrlTab(true)], prevent: true },
    newTab: { label: '新建标签页', run: pickAndOpen, keys: ['Ctrl+T'] },
    tabList: { label: '所有标签页', run: toggleTabList },
    print: { label: '打印…', run: () => printActiveDocument(), keys: ['Ctrl+P'] },
    printTwoUp: { label: '每张纸打印两页', run: () => printActiveDocument({ twoUp: true }) },
    nextPage: { label: '下一页', run: () => goPage(current() + pageStep()), keys: ['PageDown', 'ArrowRight'] },
    prevPage: { label: '上一页', run: () => goPage(current() - pageStep()), keys: ['PageUp', 'ArrowLeft'] },
    firstPage: { label: '第一页', run: () => goPage(0), keys: ['Home'] },
    lastPage: { label: '最后一页', run: () => goPage(lastPage()), keys: ['End'] },
    zoomIn: { label: '放大', run: () => setZoom(zoom() * ZOOM_STEP), keys: ['+', '='] },
    zoomOut: { label: '缩小', run: () => setZoom(zoom() / ZOOM_STEP), keys: ['-'] },
    fitWidth: { label: '适应宽度', run: fitWidth, keys: ['Ctrl+0'] },
    fitPage: { label: '适应整页', run: fitPage },
    zoomReset: { label: '恢复 100%', run: () => setZoom(1, 'custom') },
    toggleSpread: { label: '单页 / 双页对开切换', run: toggleSpread },
    toggleOutline: { label: '目录 / 页面导航', run: toggleOutline },
    toggleRail: { label: '显示/隐藏缩略图', run: toggleRail },
    toggleSignatures: { label: '签名与签章', run: toggleSignaturePanel },
    rotatePage: { label: '旋转本页 90°', run: (i) => rotatePage(i) },
    rotateAll: { label: '旋转全部页 90°', run: rotateAllPages },
    resetRotation: { label: '复位旋转', run: resetRotation },
    rotateMenu: { label: '旋转页面', run: () => (hasDoc() ? $('rotateMenu')?.classList.toggle('on') : toast('先打开文件再旋转', 'err')) },
    copyPage: { label: '复制本页全部文字', run: copyCurrentText },
    exportPagePng: { label: '当前页 PNG', run: exportCurrentPage },
    exportAllPng: { label: '全部页 PNG', run: exportAllPng },
    exportPdf: { label: '转存为 PDF', run: exportSavePdf },
    openSettings: { label: '设置', run: openSettings },
    present: { label: '演示（全屏）', run: togglePresentation, enabled: hasDoc, keys: ['F5', 'F11'], prevent: true },
    properties: { label: '文档属性…', run: showProperties, enabled: hasDoc, keys: ['Ctrl+D'] },
  });
}
