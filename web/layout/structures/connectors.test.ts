import { describe, expect, it } from 'vitest';
import { connectorPath, connectorSegments, overrideConnector } from './connectors';
import { curve, line } from '../../test-fixtures/test-trees';
import type { ConnectorFlow, CubicSegment, LineShape, Rect } from './types';

const P: Rect = { x: 0, y: 0, width: 100, height: 40 };
const rect = (x: number, y: number, width: number, height: number): Rect => ({ x, y, width, height });

describe('connectorSegments', () => {
  const cases: [string, Rect, ConnectorFlow, LineShape, CubicSegment[]][] = [
    ['facing a child to the right', rect(200, 0, 60, 40), 'facing', 'curve', [curve(100, 20, 150, 20, 150, 20, 200, 20)]],
    ['facing a child to the left', rect(-200, 10, 60, 20), 'facing', 'curve', [curve(0, 20, -70, 20, -70, 20, -140, 20)]],
    ['facing a child below', rect(20, 100, 60, 40), 'facing', 'curve', [curve(50, 40, 50, 70, 50, 70, 50, 100)]],
    ['facing a child above', rect(20, -100, 60, 40), 'facing', 'curve', [curve(50, 0, 50, -30, 50, -30, 50, -60)]],
    ['downwards to a child above', rect(20, -100, 60, 40), 'down', 'curve', [curve(50, 40, 50, -30, 50, -30, 50, -100)]],
    ['both sides, child on the left', rect(-200, 0, 60, 40), 'both', 'curve', [curve(0, 20, -70, 20, -70, 20, -140, 20)]],
    ['both sides, child on the right', rect(200, 0, 60, 40), 'both', 'straight', line(100, 20, 200, 20)],
    ['orthogonal to the right', rect(200, 50, 60, 40), 'right', 'orthogonal', line(100, 20, 150, 20, 150, 70, 200, 70)],
    ['orthogonal downwards', rect(120, 100, 60, 40), 'down', 'orthogonal', line(50, 40, 50, 70, 150, 70, 150, 100)],
  ];
  it.each(cases)('%s', (_name, child, flow, shape, expected) => {
    expect(connectorSegments(P, child, flow, shape)).toEqual(expected);
  });
});

describe('connectorPath', () => {
  const child = rect(200, 50, 60, 40);
  it.each([
    ['curve', 'M 100 20 C 150 20, 150 70, 200 70'],
    ['straight', 'M 100 20 L 200 70'],
    ['orthogonal', 'M 100 20 L 150 20 L 150 70 L 200 70'],
  ] as [LineShape, string][])('writes a %s as SVG path text', (shape, path) => {
    expect(connectorPath(P, child, 'right', shape)).toBe(path);
  });
});

describe('overrideConnector', () => {
  const E = rect(0, 100, 100, 40);
  const B = rect(200, 0, 300, 200);
  const N = rect(300, 0, 60, 30);
  const override = { isOverride: true };

  it('climbs above a box whose root is away from its near edge', () => {
    expect(overrideConnector(E, B, N, 'right', 'straight', override)).toEqual(line(100, 120, 150, -16, 330, -16, 330, 0));
    expect(overrideConnector(E, B, N, 'right', 'orthogonal', override)).toEqual(line(100, 120, 150, 120, 150, -16, 330, -16, 330, 0));
    expect(overrideConnector(E, B, N, 'right', 'curve', override)).toEqual([
      curve(100, 120, 150, 120, 150, -16, 158, -16),
      ...line(158, -16, 322, -16),
      curve(322, -16, 330, -16, 330, -16, 330, 0),
    ]);
  });

  it('mirrors the climb on the left side', () => {
    const E2 = rect(600, 100, 100, 40);
    const B2 = rect(0, 0, 300, 200);
    const N2 = rect(100, 0, 60, 30);
    expect(overrideConnector(E2, B2, N2, 'left', 'straight', override)).toEqual(line(600, 120, 450, -16, 130, -16, 130, 0));
    expect(overrideConnector(E2, B2, N2, 'left', 'curve', override)).toEqual([
      curve(600, 120, 450, 120, 450, -16, 442, -16),
      ...line(442, -16, 138, -16),
      curve(138, -16, 130, -16, 130, -16, 130, 0),
    ]);
  });

  it('falls back to the plain connector near the edge, for plain boxes, and ends on the box for table cells', () => {
    const near = rect(205, 0, 60, 30);
    expect(overrideConnector(E, B, near, 'right', 'curve', override)).toEqual(connectorSegments(E, near, 'right', 'curve'));
    expect(overrideConnector(E, B, N, 'right', 'curve', { isOverride: false })).toEqual(connectorSegments(E, N, 'right', 'curve'));
    expect(overrideConnector(E, B, N, 'right', 'straight', { isOverride: true, childIsTableCell: true })).toEqual(line(100, 120, 200, 100));
  });
});
