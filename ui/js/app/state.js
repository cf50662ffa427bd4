// The viewer state: one record that always mirrors the active tab, and the tab fields.

/** The fields that travel with a tab, in this order. */
export const TAB_FIELDS = [
  'fileName', 'filePath', 'kind', 'doc', 'rawBytes', 'zoom', 'mode', 'spread', 'current',
  'pageEls', 'pageTops', 'rendered', 'rendering', 'thumbRendered', 'outlineFlat',
  '_outlineActive', '_zoomTimer', '_jumpTo', '_statusHTML', 'rotation',
];

function tabDefaults() {
  return {
    fileName: '',
    filePath: '',
    kind: '',
    doc: null,
    rawBytes: null,
    zoom: 1,
    mode: 'fitWidth',
    spread: false,
    current: 0,
    pageEls: [],
    pageTops: [],
    rendered: new Set(),
    rendering: new Set(),
    thumbRendered: new Set(),
    outlineFlat: [],
    _outlineActive: null,
    _zoomTimer: null,
    _jumpTo: null,
    _statusHTML: '',
    rotation: [],
  };
}

export const state = {
  ...tabDefaults(),
  recent: [],
  tabs: [],
  activeTabId: null,
  _tabSeq: 0,
  theme: 'system',
  _sysDark: true,
  railOn: true,
};

/** The tab fields at their defaults; `spread` follows the current state. */
export function freshTabState() {
  return { ...tabDefaults(), spread: state.spread };
}
