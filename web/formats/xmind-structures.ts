// Structure and boundary-shape classes of XMind workbooks, read as this system's layouts and shapes.

import type { BoundaryShape, LayoutSpec } from '../model';

/** Class prefixes in the order they are tried; the first that matches wins. */
const STRUCTURE_PREFIXES: readonly [readonly string[], LayoutSpec][] = [
  [['org.xmind.ui.map'], { structure: 'mindmap', direction: 'both' }],
  [['org.xmind.ui.logic.left'], { structure: 'logic', direction: 'left' }],
  [['org.xmind.ui.logic'], { structure: 'logic', direction: 'right' }],
  [['org.xmind.ui.brace.left', 'org.xmind.ui.bracket.left'], { structure: 'brace', direction: 'left' }],
  [['org.xmind.ui.brace', 'org.xmind.ui.bracket'], { structure: 'brace', direction: 'right' }],
  [['org.xmind.ui.org-chart.up'], { structure: 'orgchart', direction: 'up' }],
  [['org.xmind.ui.org-chart'], { structure: 'orgchart', direction: 'down' }],
  [['org.xmind.ui.tree.left'], { structure: 'tree', direction: 'left' }],
  [['org.xmind.ui.tree'], { structure: 'tree', direction: 'right' }],
  [['org.xmind.ui.timeline.vertical'], { structure: 'timeline', direction: 'down' }],
  [['org.xmind.ui.timeline'], { structure: 'timeline', direction: 'right' }],
  [['org.xmind.ui.fishbone.leftheaded'], { structure: 'fishbone', direction: 'left' }],
  [['org.xmind.ui.fishbone'], { structure: 'fishbone', direction: 'right' }],
];
const TABLE_PREFIXES = ['org.xmind.ui.treetable', 'org.xmind.ui.spreadsheet', 'org.xmind.ui.matrix'];

/** The layout a structure class stands for, or undefined for any other class. */
export function structureSpec(structureClass: unknown): LayoutSpec | undefined {
  if (typeof structureClass !== 'string') return undefined;
  const name = structureClass.trim().toLowerCase();
  for (const [prefixes, layout] of STRUCTURE_PREFIXES) {
    if (prefixes.some((prefix) => name.startsWith(prefix))) return { ...layout };
  }
  if (TABLE_PREFIXES.some((prefix) => name.startsWith(prefix))) {
    return { structure: 'treetable', direction: name.includes('.column') || name.includes('.vertical') ? 'down' : 'right' };
  }
  return undefined;
}

/** The boundary shape a shape class stands for. */
export function boundaryShape(shapeClass: unknown): BoundaryShape {
  if (typeof shapeClass !== 'string') return 'rounded';
  if (shapeClass.includes('dash')) return 'dashed';
  return shapeClass.includes('bracket') ? 'brackets' : 'rounded';
}

/** The attached-children indexes of a range text "(a,b)", smaller first, or null when invalid. */
export function readRange(range: unknown, childCount: number): [number, number] | null {
  if (typeof range !== 'string') return null;
  const match = /^\(\s*(-?[0-9]+)\s*,\s*(-?[0-9]+)\s*\)$/.exec(range);
  if (!match) return null;
  const a = Number(match[1]);
  const b = Number(match[2]);
  if (!Number.isSafeInteger(a) || !Number.isSafeInteger(b)) return null;
  const [low, high] = a <= b ? [a, b] : [b, a];
  return low >= 0 && high < childCount ? [low, high] : null;
}
