// The rendering states of a page or thumbnail view.
// - initial: nothing drawn (or the drawing was let go)
// - running: a drawing is under way (its AbortController is held)
// - paused: a drawing was stopped before it ended (the viewer was hidden, the zoom moved);
//           whatever was drawn before stays, and the view is drawn again when it is wanted
// - finished: the drawing is in place
export const RenderingStates = Object.freeze({
  INITIAL: 'initial',
  RUNNING: 'running',
  PAUSED: 'paused',
  FINISHED: 'finished',
});
