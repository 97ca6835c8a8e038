import { cubicSegment, straightSegment } from './geometry';
import type { ConnectorFlow, CubicSegment, LineShape, Rect } from './types';

/**
 * Connector from a parent box to a child box, as numbers so that the structure
 * algorithms need not build rect objects for every edge.
 */
export function connectorBetween(
  px: number,
  py: number,
  pw: number,
  ph: number,
  cx: number,
  cy: number,
  cw: number,
  ch: number,
  requested: ConnectorFlow,
  shape: LineShape,
): CubicSegment[] {
  const pcx = px + pw / 2;
  const pcy = py + ph / 2;
  const ccx = cx + cw / 2;
  const ccy = cy + ch / 2;
  let flow: ConnectorFlow = requested;
  if (flow === 'facing') {
    const dx = ccx - pcx;
    flow = Math.abs(dx) >= Math.abs(ccy - pcy) ? (dx >= 0 ? 'right' : 'left') : 'down';
  } else if (flow === 'both') {
    flow = ccx < pcx ? 'left' : 'right';
  }

  let x1: number, y1: number, x2: number, y2: number;
  let c1x: number, c1y: number, c2x: number, c2y: number;
  let vertical = false;
  if (flow === 'down') {
    vertical = true;
    if (requested === 'down' || ccy >= pcy) {
      x1 = pcx;
      y1 = py + ph;
      x2 = ccx;
      y2 = cy;
    } else {
      x1 = pcx;
      y1 = py;
      x2 = ccx;
      y2 = cy + ch;
    }
    const my = (y1 + y2) / 2;
    c1x = x1;
    c1y = my;
    c2x = x2;
    c2y = my;
  } else {
    if (flow === 'left') {
      x1 = px;
      x2 = cx + cw;
    } else {
      x1 = px + pw;
      x2 = cx;
    }
    y1 = pcy;
    y2 = ccy;
    const mx = (x1 + x2) / 2;
    c1x = mx;
    c1y = y1;
    c2x = mx;
    c2y = y2;
  }

  if (shape === 'straight') return [straightSegment(x1, y1, x2, y2)];
  if (shape === 'orthogonal') {
    const ax = vertical ? x1 : c1x;
    const ay = vertical ? c1y : y1;
    const bx = vertical ? x2 : c2x;
    const by = vertical ? c2y : y2;
    return [straightSegment(x1, y1, ax, ay), straightSegment(ax, ay, bx, by), straightSegment(bx, by, x2, y2)];
  }
  return [cubicSegment(x1, y1, c1x, c1y, c2x, c2y, x2, y2)];
}

/** The connector pieces from a parent box to a child box. */
export function connectorSegments(parent: Rect, child: Rect, flow: ConnectorFlow, shape: LineShape): CubicSegment[] {
  return connectorBetween(
    parent.x,
    parent.y,
    parent.width,
    parent.height,
    child.x,
    child.y,
    child.width,
    child.height,
    flow,
    shape,
  );
}

/** The same connector as SVG path text. */
export function connectorPath(parent: Rect, child: Rect, flow: ConnectorFlow, shape: LineShape): string {
  const segments = connectorSegments(parent, child, flow, shape);
  const first = segments[0]!;
  if (shape === 'curve') {
    return `M ${first.x1} ${first.y1} C ${first.c1x} ${first.c1y}, ${first.c2x} ${first.c2y}, ${first.x2} ${first.y2}`;
  }
  let path = `M ${first.x1} ${first.y1}`;
  for (const s of segments) path += ` L ${s.x2} ${s.y2}`;
  return path;
}

export interface OverrideConnectorOptions {
  /** The child heads a nested override box; false gives the plain connector. */
  isOverride: boolean;
  /** The child is a table cell: the line ends at the box area instead of the cell. */
  childIsTableCell?: boolean;
}

/**
 * Connector from a parent box E to a child N that heads a nested box B on the given side.
 * When the nested root is not at the box's near edge the line climbs above the box and drops
 * onto the root from above instead of running through the box's other topics.
 */
export function overrideConnector(
  parent: Rect,
  box: Rect,
  child: Rect,
  side: 'right' | 'left',
  shape: LineShape,
  options: OverrideConnectorOptions,
): CubicSegment[] {
  if (!options.isOverride) return connectorSegments(parent, child, side, shape);
  if (options.childIsTableCell) return connectorSegments(parent, box, side, shape);
  const right = side === 'right';
  const awayFromEdge = right ? child.x > box.x + 8 : child.x + child.width < box.x + box.width - 8;
  if (!awayFromEdge) return connectorSegments(parent, child, side, shape);

  const ex = right ? parent.x + parent.width : parent.x;
  const y0 = parent.y + parent.height / 2;
  const xa = child.x + child.width / 2;
  const yt = child.y;
  const ys = Math.min(y0, box.y - 16);
  const xm = right ? (parent.x + parent.width + box.x) / 2 : (parent.x + box.x + box.width) / 2;

  if (shape === 'straight') {
    return [straightSegment(ex, y0, xm, ys), straightSegment(xm, ys, xa, ys), straightSegment(xa, ys, xa, yt)];
  }
  if (shape === 'orthogonal') {
    return [
      straightSegment(ex, y0, xm, y0),
      straightSegment(xm, y0, xm, ys),
      straightSegment(xm, ys, xa, ys),
      straightSegment(xa, ys, xa, yt),
    ];
  }
  const delta = xa - xm;
  const d = delta === 0 ? (right ? 1 : -1) : Math.sign(delta);
  const f = Math.min(16, Math.abs(delta) * 0.35, Math.max(8, Math.abs(yt - ys) * 0.5));
  return [
    cubicSegment(ex, y0, xm, y0, xm, ys, xm + d * f, ys),
    straightSegment(xm + d * f, ys, xa - d * f, ys),
    cubicSegment(xa - d * f, ys, xa, ys, xa, ys, xa, yt),
  ];
}
