// Summaries: a curly brace beside a run of sibling branches, with a title box at its tip.

import type { CubicSegment, Rect } from '../structures/index';
import type { GroupTree } from './covered-topics';
import { summaryTitleSize } from './group-title-size';
import type { BoundaryGeometry, LayoutGroupsInput, SummaryGeometry, SummarySide } from './group-types';

interface Extents {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

function seg(x1: number, y1: number, c1x: number, c1y: number, c2x: number, c2y: number, x2: number, y2: number): CubicSegment {
  return { x1, y1, c1x, c1y, c2x, c2y, x2, y2 };
}

/**
 * The six pieces of a curly brace whose back lies at `base` across the side and which spans
 * [a, o] along it, opening outwards by `t` (+1 right or down, −1 left or up); with `swap` the
 * coordinates are (along, across) instead of (across, along).
 */
export function braceSegments(base: number, a: number, o: number, t: number, swap: boolean): { segments: CubicSegment[]; tip: number; middle: number } {
  if (o - a < 28) {
    const m = (a + o) / 2;
    a = m - 14;
    o = m + 14;
  }
  const s = (a + o) / 2;
  const c = Math.min(8, Math.max(3, 0.16 * (o - a)));
  const spine = base + 9.9 * t;
  const tip = base + 18 * t;
  const bend = base + (2 / 3) * (spine - base);
  const pieces = [
    // A hook from the back round onto the spine.
    seg(base, a, bend, a, spine, a + c / 3, spine, a + c),
    seg(spine, a + c, spine, a + c, spine, s - c, spine, s - c),
    seg(spine, s - c, spine, s, tip - 3 * t, s, tip, s),
    seg(tip, s, tip - 3 * t, s, spine, s, spine, s + c),
    seg(spine, s + c, spine, s + c, spine, o - c, spine, o - c),
    seg(spine, o - c, spine, o - c / 3, bend, o, base, o),
  ];
  const segments = swap
    ? pieces.map((p) => seg(p.y1, p.x1, p.c1y, p.c1x, p.c2y, p.c2x, p.y2, p.x2))
    : pieces;
  return { segments, tip, middle: s };
}

/** True when the boxes meet (edges touching count). */
function overlaps(a: Rect, b: Rect): boolean {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

function union(a: Rect, b: Rect): Rect {
  const x0 = Math.min(a.x, b.x);
  const y0 = Math.min(a.y, b.y);
  return { x: x0, y: y0, width: Math.max(a.x + a.width, b.x + b.width) - x0, height: Math.max(a.y + a.height, b.y + b.height) - y0 };
}

function summarySide(tree: GroupTree, input: LayoutGroupsInput, parentId: string, firstSibling: string, c: Rect): SummarySide {
  const meta = tree.meta(firstSibling);
  const parent = input.rects.get(parentId);
  const dx = parent ? c.x + c.width / 2 - (parent.x + parent.width / 2) : 0;
  if (meta) {
    if (meta.structure === 'orgchart') return meta.direction === 'up' ? 'up' : 'down';
    if ((meta.structure === 'timeline' && meta.direction === 'right') || (meta.structure === 'treetable' && meta.direction === 'down')) return 'down';
    if (meta.structure === 'tree' && meta.direction === 'both') return dx < 0 ? 'left' : 'right';
    return meta.collapseFlow;
  }
  if (!parent) return 'right';
  const dy = c.y + c.height / 2 - (parent.y + parent.height / 2);
  if (Math.abs(dy) > 1.15 * Math.abs(dx)) return dy >= 0 ? 'down' : 'up';
  return dx < 0 ? 'left' : 'right';
}

interface Placed {
  side: SummarySide;
  covered: Set<string>;
  content: Rect;
  lo: number;
  hi: number;
  box: Rect;
}

/** Summaries in stored order; those that cover no laid-out topic are left out. */
export function layoutSummaries(input: LayoutGroupsInput, tree: GroupTree, boundaries: readonly BoundaryGeometry[]): SummaryGeometry[] {
  const items = input.groups.summaries
    .map((summary, order) => ({ summary, order, nodeIds: tree.covered(summary.parentId, summary.startNodeId, summary.endNodeId) }))
    .filter((i) => i.nodeIds.length > 0)
    .sort((a, b) => a.nodeIds.length - b.nodeIds.length || a.order - b.order);

  const placed: Placed[] = [];
  const out = new Map<number, SummaryGeometry>();
  const boundarySets: (Set<string> | undefined)[] = [];
  for (const { summary, order, nodeIds } of items) {
    const covered = new Set(nodeIds);
    let c = tree.contentBox(nodeIds);
    const kids = new Set(tree.children.get(summary.parentId) ?? []);
    const firstSibling = nodeIds.find((id) => kids.has(id))!;
    const side = summarySide(tree, input, summary.parentId, firstSibling, c);

    // Boundaries wholly inside the summary belong to its content; others it meets only push it out.
    const extend: Rect[] = [];
    const content = c;
    for (let k = 0; k < boundaries.length; k++) {
      const b = boundaries[k]!;
      // A boundary sharing a topic frames that topic's box, which lies in the content.
      if (!overlaps(b.rect, content)) continue;
      let shared = 0;
      if (b.nodeIds.length <= nodeIds.length) {
        for (const id of b.nodeIds) if (covered.has(id)) shared++;
      } else {
        let set = boundarySets[k];
        if (!set) boundarySets[k] = set = new Set(b.nodeIds);
        for (const id of nodeIds) if (set.has(id)) shared++;
      }
      if (shared === 0) continue;
      if (shared === b.nodeIds.length) c = union(c, b.rect);
      else extend.push(b.rect);
    }
    const e: Extents = { x0: c.x, y0: c.y, x1: c.x + c.width, y1: c.y + c.height };
    for (const r of extend) {
      e.x0 = Math.min(e.x0, r.x);
      e.y0 = Math.min(e.y0, r.y);
      e.x1 = Math.max(e.x1, r.x + r.width);
      e.y1 = Math.max(e.y1, r.y + r.height);
    }

    const across = side === 'left' || side === 'right';
    const a = (across ? c.y : c.x) + 4;
    const o = (across ? c.y + c.height : c.x + c.width) - 4;
    const title = summaryTitleSize(summary.title, input.measureTitle);
    const b = across ? title.height : title.width;
    const mid = (a + o) / 2;
    const lo = Math.min(a, o, mid - b / 2);
    const hi = Math.max(a, o, mid + b / 2);
    const gap = nodeIds.some((id) => tree.hasButton(id)) ? 12 : 10;

    for (const p of placed) {
      if (p.side !== side) continue;
      if (!(p.lo < hi && lo < p.hi) && !(overlaps(p.content, content) && nodeIds.some((id) => p.covered.has(id)))) continue;
      if (side === 'right') e.x1 = Math.max(e.x1, p.box.x + p.box.width + 12);
      else if (side === 'left') e.x0 = Math.min(e.x0, p.box.x - 12);
      else if (side === 'down') e.y1 = Math.max(e.y1, p.box.y + p.box.height + 12);
      else e.y0 = Math.min(e.y0, p.box.y - 12);
    }

    const t = side === 'right' || side === 'down' ? 1 : -1;
    const base = side === 'right' ? e.x1 + gap : side === 'left' ? e.x0 - gap : side === 'down' ? e.y1 + gap : e.y0 - gap;
    const brace = braceSegments(base, a, o, t, !across);
    const { width: w, height: h } = title;
    const s = brace.middle;
    const box: Rect =
      side === 'right'
        ? { x: brace.tip + 10, y: s - h / 2, width: w, height: h }
        : side === 'left'
          ? { x: brace.tip - 10 - w, y: s - h / 2, width: w, height: h }
          : side === 'down'
            ? { x: s - w / 2, y: brace.tip + 10, width: w, height: h }
            : { x: s - w / 2, y: brace.tip - 10 - h, width: w, height: h };
    placed.push({ side, covered, content: c, lo, hi, box });
    const geometry: SummaryGeometry = { id: summary.id, parentId: summary.parentId, nodeIds, side, braceSegments: brace.segments, boxRect: box, title: summary.title };
    if (summary.color !== undefined) geometry.color = summary.color;
    out.set(order, geometry);
  }
  return [...out.entries()].sort((x, y) => x[0] - y[0]).map(([, g]) => g);
}
