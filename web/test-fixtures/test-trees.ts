import {
  computeLayout,
  straightSegment,
  type CubicSegment,
  type LayoutInput,
  type LayoutNode,
  type LayoutSpec,
  type LineShape,
} from '../layout/index';

/** Topics written as "id parent widthxheight" ("-" for no parent), for compact test fixtures. */
export function topics(...lines: string[]): LayoutNode[] {
  return lines.map((line) => {
    const [id, parent, size] = line.split(' ') as [string, string, string];
    const [width, height] = size.split('x').map(Number) as [number, number];
    return { id, parentId: parent === '-' ? null : parent, width, height };
  });
}

/** A layout input for `nodes` with fixed versions and the default gaps; `extra` overrides any field. */
export function layoutInput(nodes: LayoutNode[], spec?: LayoutSpec, extra: Partial<LayoutInput> = {}): LayoutInput {
  return {
    sheetId: 'sheet',
    direction: 'right',
    ...(spec ? { spec } : {}),
    nodes,
    documentVersion: 1,
    visibleSetVersion: 1,
    measurementVersion: 1,
    gap: { x: 48, y: 16 },
    ...extra,
  };
}

/** Lays `nodes` out with a structure (or the basic layout) and a line shape. */
export function run(nodes: LayoutNode[], spec?: LayoutSpec, lineShape: LineShape = 'curve', extra: Partial<LayoutInput> = {}) {
  return computeLayout(layoutInput(nodes, spec, { lineShape, ...extra }));
}

/** Straight pieces through the points (x0, y0, x1, y1, …). */
export function line(...points: number[]): CubicSegment[] {
  const out: CubicSegment[] = [];
  for (let i = 2; i + 1 < points.length; i += 2) out.push(straightSegment(points[i - 2]!, points[i - 1]!, points[i]!, points[i + 1]!));
  return out;
}

/** One cubic piece from its ends and control points, written out in full. */
export function curve(x1: number, y1: number, c1x: number, c1y: number, c2x: number, c2y: number, x2: number, y2: number): CubicSegment {
  return { x1, y1, c1x, c1y, c2x, c2y, x2, y2 };
}
