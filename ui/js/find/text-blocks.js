// A page's text pieces (./text-pieces.js) divided into blocks that are read one after
// another. The page is cut into bands where a gap runs across it, top to bottom; a band that
// no such gap divides is cut into columns where a gap of a character or more runs down it,
// left to right (columns of vertical text right to left), and each part is cut again the same
// way. Two neighbouring columns stay one block when they hold the same rows (every line of
// the one with fewer lines stands on a line of the other): cells of a table's rows, labels
// beside their values; unless both hold fields ("名称：…"), as two boxes of fields side by
// side do. A block beside another whose lines do not line up with its own (a title beside a
// column of fields, a boxed paragraph beside a list of fields) is read on its own. Bands in a
// row that each hold fields on both sides of the same gap are boxes of fields side by side:
// they are read box by box. Pure: no DOM.
import { lineGroups, mergeLines, sameRows, fieldCount, mayHoldFields } from './text-lines.js';

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

/** Overlap of two intervals as a share of the shorter one. */
export function overlapShare(a0, a1, b0, b1) {
  const shorter = Math.min(a1 - a0, b1 - b0);
  return shorter > 0 ? (Math.min(a1, b1) - Math.max(a0, b0)) / shorter : 0;
}

function union(a, b) {
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
}

/**
 * What the page is divided by: each piece across the page on its own, and the pieces down
 * the page that follow one another in a column together (a column written one character
 * at a time is not cut between its characters).
 */
function units(pieces) {
  const out = pieces.filter((p) => !p.vertical).map((p) => ({ pieces: [p], box: p.box, vertical: false, size: p.size }));
  const columns = [];
  for (const p of pieces.filter((q) => q.vertical).sort((a, b) => a.box.y - b.box.y)) {
    const column = columns.find((c) => overlapShare(p.box.x, p.box.x + p.box.w, c.box.x, c.box.x + c.box.w) >= 0.5
      && p.box.y - (c.box.y + c.box.h) <= p.size);
    if (column) {
      column.pieces.push(p);
      column.box = union(column.box, p.box);
      column.size = Math.max(column.size, p.size);
    } else {
      columns.push({ pieces: [p], box: p.box, vertical: true, size: p.size });
    }
  }
  return [...out, ...columns];
}

/**
 * Groups of units in order along an axis ('x'/'w' or 'y'/'h'), split where nothing covers
 * more than `minGap` of it.
 */
function splitAlong(group, lo, extent, minGap) {
  const sorted = [...group].sort((a, b) => a.box[lo] - b.box[lo]);
  const groups = [];
  let end = -Infinity;
  for (const u of sorted) {
    if (!groups.length || u.box[lo] - end > minGap) groups.push([]);
    groups[groups.length - 1].push(u);
    end = Math.max(end, u.box[lo] + u.box[extent]);
  }
  return groups;
}

/** A group split where a gap of a character or more runs down it. */
const columnParts = (group) => splitAlong(group, 'x', 'w', median(group.map((u) => u.size)));

const linesOf = (group) => lineGroups(group.filter((u) => !u.vertical).map((u) => u.pieces[0]));
const holdsFields = (lines) => fieldCount(lines) >= 2;

/** Whether a column stays with the columns joined on its left (given their lines). */
const staysWith = (left, right) => sameRows(left, right) && !(holdsFields(right) && holdsFields(left));

/** Runs of neighbouring columns of vertical text turned to read right to left. */
function verticalRightToLeft(groups) {
  const out = [];
  let run = [];
  for (const g of groups) {
    if (g.every((u) => u.vertical)) {
      run.unshift(g);
      continue;
    }
    out.push(...run, g);
    run = [];
  }
  return [...out, ...run];
}

/** A band's columns, neighbours that stay together joined again. */
function columnsOf(group) {
  const joined = [];
  for (const units of columnParts(group)) {
    const lines = linesOf(units);
    const last = joined[joined.length - 1];
    if (last && staysWith(last.lines, lines)) {
      last.units.push(...units);
      last.lines = mergeLines(last.lines, lines);
    } else {
      joined.push({ units, lines });
    }
  }
  return verticalRightToLeft(joined.map((j) => j.units));
}

const rightEdge = (group) => Math.max(...group.map((u) => u.box.x + u.box.w));

/** The gaps down a band ([from, to] across) with a field on each side of them. */
function fieldGaps(band) {
  if (!mayHoldFields(band.flatMap((u) => u.pieces))) return [];
  const parts = columnParts(band);
  const gaps = [];
  for (let k = 1; k < parts.length; k++) {
    const [left, right] = [parts.slice(0, k).flat(), parts.slice(k).flat()];
    if (fieldCount(linesOf(left)) && fieldCount(linesOf(right))) gaps.push([rightEdge(parts[k - 1]), parts[k][0].box.x]);
  }
  return gaps;
}

const meet = (a, b) => [Math.max(a[0], b[0]), Math.min(a[1], b[1])];
const commonGaps = (gaps, band) => fieldGaps(band).flatMap((g) => gaps.map((c) => meet(c, g))).filter(([a, b]) => b > a);

/**
 * Bands gathered into runs: bands in a row that have fields on both sides of the same gap
 * make one run, split at that gap ({ bands, at }); any other band is a run of its own.
 */
function bandRuns(bands) {
  const runs = [];
  let run = null;
  for (const band of bands) {
    const gaps = run ? commonGaps(run.gaps, band) : [];
    if (gaps.length) {
      run.bands.push(band);
      run.gaps = gaps;
    } else {
      run = { bands: [band], gaps: fieldGaps(band) };
      runs.push(run);
    }
  }
  return runs.map((r) => ({ bands: r.bands, at: r.bands.length > 1 ? (r.gaps[0][0] + r.gaps[0][1]) / 2 : null }));
}

/** The pieces (none turned) divided into blocks of pieces, in reading order. */
export function textBlocks(pieces) {
  const blocks = [];
  const visit = (group) => {
    if (!group.length) return;
    const bands = splitAlong(group, 'y', 'h', 0);
    if (bands.length > 1) {
      for (const { bands: run, at } of bandRuns(bands)) {
        if (at === null) {
          visit(run[0]);
          continue;
        }
        const all = run.flat();
        visit(all.filter((u) => u.box.x + u.box.w <= at));
        visit(all.filter((u) => u.box.x + u.box.w > at));
      }
      return;
    }
    const columns = columnsOf(group);
    if (columns.length > 1) columns.forEach(visit);
    else blocks.push(group.flatMap((u) => u.pieces));
  };
  visit(units(pieces));
  return blocks;
}
