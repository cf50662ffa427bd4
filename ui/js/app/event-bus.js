// The event bus: the few facts other parts of the page follow, told in one place.
//
// Events (name → detail):
// - 'pagechanging'   {viewer, index}            the current page of a viewer changed
// - 'scalechanging'  {viewer, scale, mode}      zoom factor or fit mode changed
// - 'rotationchanging' {viewer, indices}        view rotation of those pages changed
// - 'spreadmodechanged' {viewer, spread}         single or two-page view
// - 'updateviewarea' {viewer}                   the viewer scrolled (once per frame)
// - 'documentloaded' {viewer}                   a viewer shows its document
// - 'viewerchanged'  {viewer}                   another viewer (or none) became active
// - 'viewerclosing'  {viewer}                   a viewer's tab is being closed (its engine still open)
// - 'pagerendered'   {viewer, index, element, scale, rotation}
//                                                a page view drew its page (element = the page's box)
// - 'thumbnailrendered' {viewer, index}
// - 'busychanged'    {busy, label}              the busy pill went on or off, or changed its text
// Listeners run in the order they were added; one that throws does not stop the others.

export function createEventBus() {
  const listeners = new Map();
  return {
    on(name, fn) {
      if (!listeners.has(name)) listeners.set(name, []);
      listeners.get(name).push(fn);
      return () => this.off(name, fn);
    },
    off(name, fn) {
      const list = listeners.get(name);
      const at = list ? list.indexOf(fn) : -1;
      if (at >= 0) list.splice(at, 1);
    },
    dispatch(name, detail = {}) {
      for (const fn of [...(listeners.get(name) || [])]) {
        try {
          fn(detail);
        } catch (err) {
          console.error('事件处理失败', name, err);
        }
      }
    },
  };
}

/** The page's one bus. */
export const bus = createEventBus();
