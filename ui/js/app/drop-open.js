// Opening a document by dropping its file on the window, with the drop hint while dragging.
import { $ } from './dom.js';
import { toast } from './feedback.js';
import { openFromFileObj } from './opening.js';
import { droppedPath } from './drop-path.js';

/** How many drag-enter events are not yet matched by a drag-leave. */
export let dragDepth = 0;

const OPENABLE = /\.(ofd|pdf)$/i;

function showHint(on) {
  $('dropHint')?.classList.toggle('on', on);
}

function onDrop(e) {
  e.preventDefault();
  dragDepth = 0;
  showHint(false);
  const file = e.dataTransfer?.files?.[0];
  if (!file) return;
  if (!OPENABLE.test(file.name)) {
    toast(`只能打开 OFD 或 PDF：${file.name}`, 'err');
    return;
  }
  openFromFileObj(file, droppedPath(e.dataTransfer.getData('text/uri-list'), file.name));
}

export function bindDropOpen() {
  window.addEventListener('dragenter', (e) => {
    e.preventDefault();
    dragDepth += 1;
    showHint(true);
  });
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('dragleave', (e) => {
    e.preventDefault();
    dragDepth = Math.max(0, dragDepth - 1);
    if (dragDepth === 0) showHint(false);
  });
  window.addEventListener('drop', onDrop);
  // a file dropped anywhere must never make the web view navigate to it
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => e.preventDefault());
}
