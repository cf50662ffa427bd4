// The local path of a dropped file. WebKit's File objects carry no path, but a drop from a file
// manager also carries the files as a URI list (text/uri-list): file:// URIs, percent-encoded UTF-8.
import { lastComponent } from './dom.js';

/** The local path of a file:// URI; '' for other schemes, other hosts and broken encodings. */
export function pathOfFileUri(uri) {
  const m = /^file:\/\/([^/]*)(\/[^?#]*)/i.exec(String(uri).trim());
  if (!m || !['', 'localhost'].includes(m[1].toLowerCase())) return '';
  try {
    return decodeURIComponent(m[2]);
  } catch {
    return '';
  }
}

/** The local paths of a text/uri-list, in order; comment lines start with "#". */
export function pathsOfUriList(text) {
  return String(text ?? '')
    .split(/\r?\n/)
    .filter((line) => line.trim() && !line.startsWith('#'))
    .map(pathOfFileUri)
    .filter(Boolean);
}

/** The path of the dropped file named `name`, when the drop's URI list names it; else ''. */
export function droppedPath(uriList, name) {
  return pathsOfUriList(uriList).find((p) => lastComponent(p) === name) || '';
}
