// Whether what a package shows is what its signatures cover. A package with two entries of
// one name (once normalised and ASCII letter case folded) lets one reader take one entry and
// another reader the other: the page may show an entry that no signature was checked over.

const collisionOf = (doc) => doc?.zip?.collision;

/** What a reader must know before trusting the drawn pages: none, or the collision. */
export function trustWarnings(doc) {
  const name = collisionOf(doc);
  return name === undefined ? [] : [`文档包中有重名的条目 ${name}：显示的内容可能与签名所保护的内容不同，此文件不可信。`];
}

/** Why the document's signatures cannot be listed as its own, or ''. */
export function verificationRefusal(doc) {
  const name = collisionOf(doc);
  return name === undefined ? '' : `无法验证：文档包中有重名的条目 ${name}`;
}
