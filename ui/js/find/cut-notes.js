// What a search or a copy says of a page whose text the engine cut (PageTextCut in
// engine/interface.js): the text covers only what the page draws.

/** "内容过多，只搜索了前 6000 个对象" for a cut page and the verb of what was done with it; undefined for a whole page. */
export function cutTextNote(cut, verb) {
  if (!cut) return undefined;
  if (cut.objects) return `内容过多，只${verb}了前 ${cut.objects} 个对象`;
  if (cut.depth) return `内容层级过深，只${verb}了第 ${cut.depth} 层以上的部分`;
  if (cut.chars) return `文字过多，只${verb}了其中一部分`;
  return undefined;
}

/** The find bar's notes for the cut pages among those searched: "第 N 页内容过多，只搜索了前 6000 个对象". */
export function searchNotes(cuts, searched) {
  return [...cuts]
    .filter(([page]) => searched(page))
    .sort((a, b) => a[0] - b[0])
    .map(([page, cut]) => `第 ${page + 1} 页${cutTextNote(cut, '搜索')}`);
}
