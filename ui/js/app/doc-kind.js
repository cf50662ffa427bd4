// The format detection lives with the engines; the shell's modules keep importing it from here.
export { detectKind, baseName } from '../engine/detect.js';
