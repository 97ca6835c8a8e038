import { describe, expect, it } from 'vitest';
import { curve, line, run, topics } from '../../test-fixtures/test-trees';
import type { CubicSegment, LayoutDecorationKind, LayoutSpec, LineShape, Rect } from './types';

// Small trees laid out by hand from the structure rules, with the default gaps {48, 16}.
// R is 100×40, first-level topics 60×30, second-level topics 50×20 unless a case says otherwise.

type Box = [number, number, number, number];

interface Case {
  name: string;
  spec: LayoutSpec;
  shape?: LineShape;
  nodes: string[];
  nodeLayouts?: Record<string, LayoutSpec>;
  rects: Record<string, Box>;
  edges?: Record<string, CubicSegment[]>;
  decorations?: { kind: LayoutDecorationKind; segments?: CubicSegment[]; rect?: Box }[];
}

const T2 = ['R - 100x40', 'A R 60x30', 'A1 A 50x20', 'A2 A 50x20', 'B R 60x30'];

const cases: Case[] = [
  {
    name: 'logic to the right',
    spec: { structure: 'logic', direction: 'right' },
    shape: 'straight',
    nodes: T2,
    rects: { R: [0, 31, 100, 40], A: [148, 13, 60, 30], B: [148, 72, 60, 30], A1: [256, 0, 50, 20], A2: [256, 36, 50, 20] },
    edges: {
      'R:A': line(100, 51, 148, 28),
      'R:B': line(100, 51, 148, 87),
      'A:A1': line(208, 28, 256, 10),
      'A:A2': line(208, 28, 256, 46),
    },
  },
  {
    name: 'logic to the left',
    spec: { structure: 'logic', direction: 'left' },
    nodes: T2,
    rects: { R: [206, 31, 100, 40], A: [98, 13, 60, 30], B: [98, 72, 60, 30], A1: [0, 0, 50, 20], A2: [0, 36, 50, 20] },
    edges: { 'R:A': [curve(206, 51, 182, 51, 182, 28, 158, 28)], 'A:A1': [curve(98, 28, 74, 28, 74, 10, 50, 10)] },
  },
  {
    name: 'brace to the right',
    spec: { structure: 'brace', direction: 'right' },
    nodes: ['R - 100x40', 'A R 60x30', 'B R 60x30', 'C R 60x30'],
    rects: { R: [0, 41, 100, 40], A: [168, 0, 60, 30], B: [168, 46, 60, 30], C: [168, 92, 60, 30] },
    edges: {
      'R:A': [
        curve(100, 61, 120.4, 61, 142, 58.5, 142, 51),
        ...line(142, 51, 142, 25),
        curve(142, 25, 142, 15, 148, 15, 156, 15),
        ...line(156, 15, 168, 15),
      ],
      'R:B': [curve(100, 61, 134, 61, 134, 61, 168, 61)],
      'R:C': [
        curve(100, 61, 120.4, 61, 142, 63.5, 142, 71),
        ...line(142, 71, 142, 97),
        curve(142, 97, 142, 107, 148, 107, 156, 107),
        ...line(156, 107, 168, 107),
      ],
    },
  },
  {
    name: 'brace to the left',
    spec: { structure: 'brace', direction: 'left' },
    nodes: ['R - 100x40', 'A R 60x30', 'B R 60x30', 'C R 60x30'],
    rects: { R: [128, 41, 100, 40], A: [0, 0, 60, 30], B: [0, 46, 60, 30], C: [0, 92, 60, 30] },
    edges: {
      'R:A': [
        curve(128, 61, 107.6, 61, 86, 58.5, 86, 51),
        ...line(86, 51, 86, 25),
        curve(86, 25, 86, 15, 80, 15, 72, 15),
        ...line(72, 15, 60, 15),
      ],
    },
  },
  {
    name: 'two-sided mind map',
    spec: { structure: 'mindmap', direction: 'both' },
    nodes: ['R - 100x40', 'A R 60x30', 'B R 60x30', 'C R 60x30', 'D R 60x20'],
    rects: { R: [108, 18, 100, 40], A: [256, 0, 60, 30], C: [256, 46, 60, 30], B: [0, 5, 60, 30], D: [0, 51, 60, 20] },
    edges: { 'R:A': [curve(208, 38, 232, 38, 232, 15, 256, 15)], 'R:B': [curve(108, 38, 84, 38, 84, 20, 60, 20)] },
  },
  {
    name: 'org chart downwards with bus lines',
    spec: { structure: 'orgchart', direction: 'down' },
    nodes: T2,
    rects: { R: [46, 0, 100, 40], A: [28, 88, 60, 30], B: [132, 88, 60, 30], A1: [0, 166, 50, 20], A2: [66, 166, 50, 20] },
    edges: {
      'R:A': line(96, 40, 96, 63, 58, 63, 58, 88),
      'R:B': line(96, 40, 96, 63, 162, 63, 162, 88),
      'A:A1': line(58, 118, 58, 141, 25, 141, 25, 166),
    },
  },
  {
    name: 'org chart upwards',
    spec: { structure: 'orgchart', direction: 'up' },
    nodes: T2,
    rects: { R: [46, 146, 100, 40], A: [28, 68, 60, 30], B: [132, 68, 60, 30], A1: [0, 0, 50, 20], A2: [66, 0, 50, 20] },
    edges: { 'R:A': line(96, 146, 96, 123, 58, 123, 58, 98) },
  },
  {
    name: 'org chart with straight lines',
    spec: { structure: 'orgchart', direction: 'down' },
    shape: 'straight',
    nodes: T2,
    rects: { R: [46, 0, 100, 40], A: [28, 88, 60, 30], B: [132, 88, 60, 30], A1: [0, 166, 50, 20], A2: [66, 166, 50, 20] },
    edges: { 'R:A': line(96, 40, 58, 88) },
  },
  {
    name: 'indented tree to the right',
    spec: { structure: 'tree', direction: 'right' },
    shape: 'straight',
    nodes: T2,
    rects: { R: [0, 0, 100, 40], A: [36, 56, 60, 30], A1: [72, 102, 50, 20], A2: [72, 138, 50, 20], B: [36, 174, 60, 30] },
    edges: { 'R:A': line(16, 40, 16, 71, 36, 71), 'R:B': line(16, 40, 16, 189, 36, 189), 'A:A1': line(52, 86, 52, 112, 72, 112) },
  },
  {
    name: 'indented tree to the left',
    spec: { structure: 'tree', direction: 'left' },
    nodes: T2,
    rects: { R: [22, 0, 100, 40], A: [26, 56, 60, 30], A1: [0, 102, 50, 20], A2: [0, 138, 50, 20], B: [26, 174, 60, 30] },
    edges: { 'R:A': line(106, 40, 106, 71, 86, 71), 'A:A2': line(70, 86, 70, 148, 50, 148) },
  },
  {
    name: 'tree to both sides',
    spec: { structure: 'tree', direction: 'both' },
    nodes: ['R - 100x40', 'A R 60x30', 'B R 60x30', 'B1 B 50x20', 'C R 60x30'],
    rects: { R: [50, 0, 100, 40], A: [0, 88, 60, 30], B: [140, 88, 60, 30], B1: [176, 134, 50, 20], C: [140, 172, 60, 30] },
    edges: {
      'R:A': line(100, 40, 100, 103, 60, 103),
      'R:B': line(100, 40, 100, 103, 140, 103),
      'R:C': line(100, 40, 100, 187, 140, 187),
      'B:B1': line(156, 118, 156, 144, 176, 144),
    },
  },
  {
    name: 'horizontal timeline',
    spec: { structure: 'timeline', direction: 'right' },
    nodes: ['R - 100x40', 'A R 60x30', 'B R 60x30', 'B1 B 50x20', 'C R 60x30'],
    rects: { R: [0, 0, 100, 40], A: [148, 5, 60, 30], B: [256, 5, 60, 30], B1: [276, 83, 50, 20], C: [406, 5, 60, 30] },
    edges: {
      'R:A': line(100, 20, 148, 20),
      'R:B': line(208, 20, 256, 20),
      'B:B1': line(268, 35, 268, 93, 276, 93),
      'R:C': line(316, 20, 406, 20),
    },
    decorations: [{ kind: 'timeline-axis', segments: [...line(466, 20, 492, 20), ...line(484, 15, 492, 20), ...line(484, 25, 492, 20)] }],
  },
  {
    name: 'vertical timeline',
    spec: { structure: 'timeline', direction: 'down' },
    nodes: ['R - 100x40', 'A R 60x30', 'B R 60x30', 'B1 B 50x20'],
    rects: { R: [0, 0, 100, 40], A: [48, 88, 60, 30], B: [48, 136, 60, 30], B1: [156, 141, 50, 20] },
    edges: {
      'R:A': line(20, 40, 20, 103, 48, 103),
      'R:B': line(20, 103, 20, 151, 48, 151),
      'B:B1': [curve(108, 151, 132, 151, 132, 151, 156, 151)],
    },
    decorations: [{ kind: 'timeline-axis', segments: [...line(20, 151, 20, 179), ...line(15, 171, 20, 179), ...line(25, 171, 20, 179)] }],
  },
  {
    name: 'fishbone with the head on the right',
    spec: { structure: 'fishbone', direction: 'right' },
    nodes: ['R - 100x40', 'A R 60x30', 'B R 60x30'],
    rects: { R: [241.44, 67, 100, 40], A: [106, 0, 60, 30], B: [130, 144, 60, 30] },
    edges: { 'R:A': line(173.44, 87, 143.8, 30, 136, 30), 'R:B': line(197.44, 87, 167.8, 144, 160, 144) },
    decorations: [
      { kind: 'fishbone-spine', segments: line(36, 87, 241.44, 87) },
      { kind: 'fishbone-tail', segments: line(36, 87, 0, 61, 12, 87, 0, 113, 36, 87) },
    ],
  },
  {
    name: 'fishbone with the head on the left and a cause on the bone',
    spec: { structure: 'fishbone', direction: 'left' },
    nodes: ['R - 100x40', 'A R 60x30', 'A1 A 50x20'],
    rects: { R: [0, 86, 100, 40], A: [189.32, 0, 60, 30], A1: [218.88, 62, 50, 20] },
    edges: { 'R:A': line(172, 106, 211.52, 30), 'A:A1': line(189.68, 72, 218.88, 72) },
    decorations: [
      { kind: 'fishbone-spine', segments: line(100, 106, 328.88, 106) },
      { kind: 'fishbone-tail', segments: line(328.88, 106, 364.88, 80, 352.88, 106, 364.88, 132, 328.88, 106) },
    ],
  },
  {
    name: 'horizontal tree table',
    spec: { structure: 'treetable', direction: 'right' },
    nodes: T2,
    rects: { R: [0, 0, 134, 132], A: [134, 0, 94, 88], A1: [228, 0, 66, 44], A2: [228, 44, 66, 44], B: [134, 88, 160, 44] },
    edges: {},
    decorations: [{ kind: 'table-frame', segments: [], rect: [0, 0, 294, 132] }],
  },
  {
    name: 'vertical tree table',
    spec: { structure: 'treetable', direction: 'down' },
    nodes: T2,
    rects: { R: [0, 0, 188, 52], A: [0, 52, 94, 44], A1: [0, 96, 94, 44], A2: [0, 140, 94, 44], B: [94, 52, 94, 132] },
    edges: {},
    decorations: [{ kind: 'table-frame', segments: [], rect: [0, 0, 188, 184] }],
  },
  // Branches with their own structure, laid out as nested boxes.
  {
    name: 'vertical timeline item with its own org chart',
    spec: { structure: 'timeline', direction: 'down' },
    nodes: ['R - 100x40', 'A R 60x30', 'A1 A 50x20'],
    nodeLayouts: { A: { structure: 'orgchart', direction: 'down' } },
    rects: { R: [0, 0, 100, 40], A: [48, 88, 60, 30], A1: [53, 166, 50, 20] },
    edges: { 'R:A': line(20, 40, 20, 103, 48, 103), 'A:A1': line(78, 118, 78, 166) },
    decorations: [{ kind: 'timeline-axis', segments: [...line(20, 103, 20, 131), ...line(15, 123, 20, 131), ...line(25, 123, 20, 131)] }],
  },
  {
    name: 'horizontal timeline item with a two-sided mind map, joined from a stub over the box',
    spec: { structure: 'timeline', direction: 'right' },
    nodes: ['R - 100x40', 'A R 60x30', 'A1 A 50x20', 'A2 A 50x20'],
    nodeLayouts: { A: { structure: 'mindmap', direction: 'both' } },
    rects: { R: [0, 11, 100, 40], A: [246, 16, 60, 30], A1: [354, 21, 50, 20], A2: [148, 21, 50, 20] },
    edges: {
      'R:A': [curve(100, 31, 124, 31, 124, 0, 132, 0), ...line(132, 0, 268, 0), curve(268, 0, 276, 0, 276, 0, 276, 16)],
      'A:A2': [curve(246, 31, 222, 31, 222, 31, 198, 31)],
    },
    decorations: [{ kind: 'timeline-axis', segments: [...line(404, 31, 430, 31), ...line(422, 26, 430, 31), ...line(422, 36, 430, 31)] }],
  },
  {
    name: 'fishbone bone with its own logic chart',
    spec: { structure: 'fishbone', direction: 'right' },
    shape: 'straight',
    nodes: ['R - 100x40', 'A R 60x30', 'A1 A 50x20'],
    nodeLayouts: { A: { structure: 'logic', direction: 'right' } },
    rects: { R: [336, 38, 100, 40], A: [122, 0, 60, 30], A1: [230, 0, 50, 20] },
    edges: { 'R:A': line(122, 58, 152, 30), 'A:A1': line(182, 15, 230, 10) },
    decorations: [{ kind: 'fishbone-spine', segments: line(36, 58, 336, 58) }, { kind: 'fishbone-tail' }],
  },
  {
    name: 'indented tree child with its own org chart, entered from above',
    spec: { structure: 'tree', direction: 'right' },
    nodes: ['R - 100x40', 'A R 60x30', 'A1 A 50x20', 'A2 A 50x20'],
    nodeLayouts: { A: { structure: 'orgchart', direction: 'down' } },
    rects: { R: [0, 0, 100, 40], A: [64, 56, 60, 30], A1: [36, 134, 50, 20], A2: [102, 134, 50, 20] },
    edges: { 'R:A': line(16, 40, 16, 46, 94, 46, 94, 56) },
  },
  {
    name: 'horizontal tree table row holding a logic chart',
    spec: { structure: 'treetable', direction: 'right' },
    nodes: ['R - 100x40', 'A R 60x30', 'A1 A 50x20', 'B R 60x30'],
    nodeLayouts: { A: { structure: 'logic', direction: 'right' } },
    rects: { R: [0, 0, 134, 94], A: [146, 10, 60, 30], A1: [254, 10, 50, 20], B: [134, 50, 182, 44] },
    edges: { 'A:A1': [curve(206, 25, 230, 25, 230, 20, 254, 20)] },
    decorations: [
      { kind: 'table-frame', segments: [], rect: [0, 0, 316, 94] },
      { kind: 'table-frame', segments: [], rect: [134, 0, 182, 50] },
    ],
  },
  {
    name: 'vertical tree table column holding a logic chart',
    spec: { structure: 'treetable', direction: 'down' },
    nodes: ['R - 100x40', 'A R 60x30', 'A1 A 50x20', 'B R 60x30', 'B1 B 50x20'],
    nodeLayouts: { A: { structure: 'logic', direction: 'right' } },
    rects: { R: [0, 0, 276, 52], A: [12, 108, 60, 30], A1: [120, 108, 50, 20], B: [182, 52, 94, 44], B1: [182, 96, 94, 54] },
    decorations: [
      { kind: 'table-frame', segments: [], rect: [0, 0, 276, 150] },
      { kind: 'table-frame', segments: [], rect: [0, 96, 182, 54] },
    ],
  },
];

function expectSegments(actual: readonly CubicSegment[], expected: readonly CubicSegment[], label: string): void {
  expect(actual.length, label).toBe(expected.length);
  actual.forEach((s, i) => {
    const e = expected[i]!;
    for (const key of Object.keys(e) as (keyof CubicSegment)[]) expect(s[key], `${label} piece ${i} ${key}`).toBeCloseTo(e[key], 9);
  });
}

function expectRect(actual: Rect | undefined, expected: Box, label: string): void {
  expect(actual, label).toBeDefined();
  const values = [actual!.x, actual!.y, actual!.width, actual!.height];
  values.forEach((v, i) => expect(v, `${label}[${i}]`).toBeCloseTo(expected[i]!, 9));
}

describe('hand-checked layouts', () => {
  it.each(cases)('$name', (c) => {
    const result = run(topics(...c.nodes), c.spec, c.shape ?? 'curve', c.nodeLayouts ? { nodeLayouts: c.nodeLayouts } : {});
    expect([...result.rects.keys()].sort()).toEqual(Object.keys(c.rects).sort());
    for (const [id, box] of Object.entries(c.rects)) expectRect(result.rects.get(id), box, id);
    for (const [id, segments] of Object.entries(c.edges ?? {})) {
      const edge = result.edges!.find((e) => e.id === id);
      expect(edge, id).toBeDefined();
      expectSegments(edge!.segments, segments, id);
    }
    if (c.edges && Object.keys(c.edges).length === 0) expect(result.edges).toEqual([]);
    if (c.decorations) {
      expect(result.decorations!.map((d) => d.kind)).toEqual(c.decorations.map((d) => d.kind));
      c.decorations.forEach((d, i) => {
        const actual = result.decorations![i]!;
        if (d.segments) expectSegments(actual.segments, d.segments, d.kind);
        if (d.rect) expectRect(actual.rect, d.rect, d.kind);
      });
    }
  });
});
