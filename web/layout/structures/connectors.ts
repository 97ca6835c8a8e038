import { cubicSegment, straightSegment } from './geometry';
import type { ConnectorFlow, CubicSegment, LineShape, Rect } from './types';

/**
 * Connector from a parent box to a child box, as numbers so that the structure
 * algorithms need not build rect objects for every edge.
 */
export function connectorBetween(
  parentX: number,
  parentY: number,
  parentWidth: number,
  parentHeight: number,
  childX: number,
  childY: number,
  childWidth: number,
  childHeight: number,
  requested: ConnectorFlow,
  shape: LineShape,
): CubicSegment[] {
  const parentCentreX = parentX + parentWidth / 2;
  const parentCentreY = parentY + parentHeight / 2;
  const childCentreX = childX + childWidth / 2;
  const childCentreY = childY + childHeight / 2;
  let flow: ConnectorFlow = requested;
  if (flow === 'facing') {
    const dx = childCentreX - parentCentreX;
    flow = Math.abs(dx) >= Math.abs(childCentreY - parentCentreY) ? (dx >= 0 ? 'right' : 'left') : 'down';
  } else if (flow === 'both') {
    flow = childCentreX < parentCentreX ? 'left' : 'right';
  }

  let x1: number, y1: number, x2: number, y2: number;
  let c1x: number, c1y: number, c2x: number, c2y: number;
  let vertical = false;
  if (flow === 'down') {
    vertical = true;
    if (requested === 'down' || childCentreY >= parentCentreY) {
      x1 = parentCentreX;
      y1 = parentY + parentHeight;
      x2 = childCentreX;
      y2 = childY;
    } else {
      x1 = parentCentreX;
      y1 = parentY;
      x2 = childCentreX;
      y2 = childY + childHeight;
    }
    const midY = (y1 + y2) / 2;
    c1x = x1;
    c1y = midY;
    c2x = x2;
    c2y = midY;
  } else {
    if (flow === 'left') {
      x1 = parentX;
      x2 = childX + childWidth;
    } else {
      x1 = parentX + parentWidth;
      x2 = childX;
    }
    y1 = parentCentreY;
    y2 = childCentreY;
    const midX = (x1 + x2) / 2;
    c1x = midX;
    c1y = y1;
    c2x = midX;
    c2y = y2;
  }

  if (shape === 'straight') return [straightSegment(x1, y1, x2, y2)];
  if (shape === 'orthogonal') {
    // Two corners: out of the parent, across at the middle, into the child.
    const firstCornerX = vertical ? x1 : c1x;
    const firstCornerY = vertical ? c1y : y1;
    const secondCornerX = vertical ? x2 : c2x;
    const secondCornerY = vertical ? c2y : y2;
    return [
      straightSegment(x1, y1, firstCornerX, firstCornerY),
      straightSegment(firstCornerX, firstCornerY, secondCornerX, secondCornerY),
      straightSegment(secondCornerX, secondCornerY, x2, y2),
    ];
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
  for (const segment of segments) path += ` L ${segment.x2} ${segment.y2}`;
  return path;
}

/** How a connector to a child heading a nested box is drawn. */
export interface OverrideConnectorOptions {
  /** The child heads a nested override box; false gives the plain connector. */
  isOverride: boolean;
  /** The child is a table cell: the line ends at the box area instead of the cell. */
  childIsTableCell?: boolean;
}

/**
 * Connector from a parent box to a child that heads a nested `box` on the given side.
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

  const startX = right ? parent.x + parent.width : parent.x;
  const startY = parent.y + parent.height / 2;
  const arrivalX = child.x + child.width / 2;
  const arrivalY = child.y;
  const aboveY = Math.min(startY, box.y - 16);
  const midX = right ? (parent.x + parent.width + box.x) / 2 : (parent.x + box.x + box.width) / 2;

  if (shape === 'straight') {
    return [
      straightSegment(startX, startY, midX, aboveY),
      straightSegment(midX, aboveY, arrivalX, aboveY),
      straightSegment(arrivalX, aboveY, arrivalX, arrivalY),
    ];
  }
  if (shape === 'orthogonal') {
    return [
      straightSegment(startX, startY, midX, startY),
      straightSegment(midX, startY, midX, aboveY),
      straightSegment(midX, aboveY, arrivalX, aboveY),
      straightSegment(arrivalX, aboveY, arrivalX, arrivalY),
    ];
  }
  // Rounded corners: `turn` is the direction along the top run, `bend` the corner radius.
  const delta = arrivalX - midX;
  const turn = delta === 0 ? (right ? 1 : -1) : Math.sign(delta);
  const bend = Math.min(16, Math.abs(delta) * 0.35, Math.max(8, Math.abs(arrivalY - aboveY) * 0.5));
  return [
    cubicSegment(startX, startY, midX, startY, midX, aboveY, midX + turn * bend, aboveY),
    straightSegment(midX + turn * bend, aboveY, arrivalX - turn * bend, aboveY),
    cubicSegment(arrivalX - turn * bend, aboveY, arrivalX, aboveY, arrivalX, aboveY, arrivalX, arrivalY),
  ];
}
