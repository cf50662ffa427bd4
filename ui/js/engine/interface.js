// The document-engine interface: what the viewer shell may ask of an open document.
// The OFD and PDF adapters implement it; the shell never asks which format it holds,
// it reads `capabilities` instead.

/**
 * What a purpose of drawing asks for. "screen" and "thumbnail" are for the viewer,
 * "export" and "print" for output (higher resolution, no caching).
 * @typedef {'screen'|'thumbnail'|'export'|'print'} RenderPurpose
 */
export const PURPOSES = Object.freeze(['screen', 'thumbnail', 'export', 'print']);

/**
 * The capabilities an engine may have; absent means false.
 * - `textLayer`: pages carry selectable text over their drawing.
 * - `pageText`: `pageText()` returns positioned text (find, copy).
 * - `signatures`: the document may carry digital signatures to check.
 * - `exactSource`: `sourceBytes()` is the file a "save as" of an untouched document writes.
 * - `outline`: `outline()` may return entries.
 * - `vectorDrawing`: pages are drawn as vector (SVG), so they stay sharp at any zoom.
 * @typedef {{textLayer?:boolean, pageText?:boolean, signatures?:boolean, exactSource?:boolean,
 *            outline?:boolean, vectorDrawing?:boolean}} Capabilities
 */

/**
 * A page's size in millimetres, before any turn of the view. `known` is false while the
 * size is an estimate (a PDF whose page was not read yet).
 * @typedef {{w:number, h:number, known:boolean}} PageSize
 */

/**
 * One run of text as drawn, in the page's own frame (millimetres, origin top left, y down,
 * before the view's turns). `chars[k]` is the box of `str`'s k-th UTF-16 code unit, in the
 * run's reading order; boxes of a rotated run are the axis-aligned boxes of its glyphs,
 * and `angle` (degrees, clockwise) says how the run's baseline is turned. A run whose boxes
 * are worked out when read may offer `charBox(k)`, the box `chars[k]` without the others.
 * @typedef {{str:string, chars:{x:number,y:number,w:number,h:number}[], angle:number,
 *            vertical:boolean, fontSize:number, charBox?:(k:number) => {x:number,y:number,w:number,h:number}}} TextRun
 * @typedef {{runs:TextRun[], cut?:PageTextCut}} PageText
 */

/**
 * What a page's text leaves out because the engine draws only part of the page: its first
 * `objects` objects, part of its characters (`chars`), or what lies above `depth` levels of
 * nesting. The text is that of what is drawn; absent for a whole page.
 * @typedef {{objects?:number, chars?:boolean, depth?:number}} PageTextCut
 */

/**
 * An entry of the document's outline; `page` is 0-based or null when it leads nowhere.
 * @typedef {{title:string, page:number|null, top?:number|null, children:OutlineEntry[]}} OutlineEntry
 */

/**
 * What a document says of itself, for the properties dialog: each text empty when the file
 * says nothing. `version` is the format's version ("1.7", "1.0"); `extra` holds what only
 * one format has, as [label, value] rows; `custom` the file's own named values.
 * @typedef {{version:string, title:string, author:string, subject:string, keywords:string,
 *            creator:string, producer:string, created:string, modified:string,
 *            extra:[string, string][], custom:[string, string][]}} DocumentProperties
 */

/**
 * What the shell hands to `openDocument` (open-document.js). `askPassword` is asked when the
 * document is locked by a password: `{ wrong }` says the last answer was wrong; it resolves
 * with the password, or with null when the user gives up (the open then rejects with an
 * AbortError "已取消打开"). Without it a locked document fails to open. The engine keeps the
 * password nowhere but in its library's open document.
 * @typedef {{signal?:AbortSignal, askPassword?:(request:{wrong:boolean}) => Promise<string|null>}} OpenOptions
 */

/**
 * @typedef {object} DocumentEngine
 * @property {string} format            "OFD" or "PDF": for display only, never for branching.
 * @property {Capabilities} capabilities
 * @property {number} pageCount
 * @property {(index:number) => PageSize} pageSize           Known or estimated, at once.
 * @property {(index:number) => Promise<PageSize>} pageSizeKnown  Resolves with the real size.
 * @property {(listener:(index:number) => void) => () => void} onPageSize
 *           Tells when a page's real size became known; returns an unsubscribe function.
 * @property {(index:number, options:{purpose:RenderPurpose, scale:number, rotation?:number,
 *            pixelRatio?:number, signal?:AbortSignal, waitedFor?:boolean}) => Promise<Element>} render
 *           Draws a page: `scale` is CSS pixels per millimetre, `rotation` the view's turn in
 *           degrees (0, 90, 180, 270). `waitedFor`: the screen waits for this page with
 *           nothing else drawing (a document's first page), so the engine may give the page
 *           fewer turns while it draws. "export" and "print" resolve with a canvas on white at
 *           `scale` × `pixelRatio` pixels per millimetre; "screen" and "thumbnail" with the
 *           engine's own drawing (SVG or canvas). Rejects with an AbortError when the signal fires.
 * @property {(index:number, options?:{signal?:AbortSignal}) => Promise<PageText>} pageText
 * @property {() => {pageText:DocumentEngine['pageText'], close:() => void}} [textReader]
 *           For reading every page's text (a search): the same texts as `pageText`, read in
 *           whatever way suits a run through the whole document; `close` when it is over.
 * @property {(index:number, options:{width:number, rotation?:number}) => Promise<{layer:Element|null, hasText:boolean}>} [textLayer]
 *           The engine's own selectable text for a page drawn `width` px wide; an engine with the
 *           `textLayer` capability but without this gets a layer built from `pageText`.
 * @property {() => Promise<OutlineEntry[]>} outline
 * @property {() => Promise<DocumentProperties>} [properties]
 * @property {() => Uint8Array} sourceBytes
 * @property {{title?:string, author?:string, drawnWith?:string, fonts?:{embedded:boolean, repaired?:boolean, file?:string}[],
 *            fontWarnings?:string[], notes?:string[]}} meta   `fonts` and `fontWarnings` for an engine that draws with the file's own fonts;
 *           `notes`: what of the document as a whole was left out (an outline nested too deep), in the reader's words
 * @property {() => string[]} [warnings]
 *           What the reader must know before trusting the drawn pages (a package that may show
 *           other content than its signatures cover): sentences for the user, shown over the
 *           pages while the document is open. Absent or empty when there is nothing to say.
 * @property {() => void} activate      Before the document's pages are drawn again (its tab shown).
 * @property {() => void} release       When its tab is hidden or closed: page-wide resources it can give back.
 * @property {() => Promise<void>} destroy
 * @property {object} doc               The format's own Document, for format modules only
 *                                      (exporters, signature checks); the shell never reads it.
 */

/** The error a render or text request rejects with when its signal fires. */
export function abortError() {
  return new DOMException('已取消', 'AbortError');
}

/** Whether an error is the rejection of a cancelled request. */
export function isAbort(err) {
  return err?.name === 'AbortError';
}

/** Rejects at once when the signal has already fired. */
export function throwIfAborted(signal) {
  if (signal?.aborted) throw abortError();
}
