import { describe, expect, it } from 'vitest';
import type { Sheet } from '../model/index';
import { oneSheetDocument } from '../test-fixtures/one-sheet-document';
import { buildCanvasModel, type CanvasTopic } from './canvas-model';
import { topicDrawsAlike } from './topic-element';

function topicA(): CanvasTopic {
  const sheet: Sheet = {
    id: 's',
    title: '页',
    rootNodeId: 'r',
    layout: { type: 'mindmap', direction: 'right' },
    nodes: [
      { id: 'r', title: '中心', children: ['a'] },
      { id: 'a', title: 'A', children: ['a1'] },
      { id: 'a1', title: 'A1', children: [] },
    ],
  };
  return buildCanvasModel(oneSheetDocument(sheet), sheet, { collapsed: new Set() }).byId.get('a')!;
}

describe('topicDrawsAlike', () => {
  it.each<[string, (t: CanvasTopic) => void]>([
    ['equal though not shared', () => undefined],
    // Moving is done on the drawn element.
    ['moved', (t) => (t.rect.y += 1)],
    ['moved with its button', (t) => ((t.rect.x += 5), (t.button!.x += 5))],
  ])('keeps a topic %s', (_, change) => {
    const a = topicA();
    const b = structuredClone(a);
    change(b);
    expect(topicDrawsAlike(a, b)).toBe(true);
  });

  it.each<[string, (t: CanvasTopic) => void]>([
    ['resized', (t) => (t.rect.width += 2)],
    ['retitled', (t) => (t.node.title = 'B')],
    ['restyled', (t) => (t.node.style = { color: '#ff0000' })],
    ['remeasured', (t) => (t.measurement.height += 1)],
    ['collapsed', (t) => (t.collapsed = true)],
    ['with more hidden', (t) => (t.hiddenCount += 1)],
    ['recoloured', (t) => (t.colour = '#000000')],
    ['at another level', (t) => (t.level += 1)],
    ['with another child count', (t) => (t.childCount += 1)],
    ['without its button', (t) => delete t.button],
    ['made a table cell', (t) => (t.meta = { ...t.meta!, tableCell: true })],
  ])('redraws a topic %s', (_, change) => {
    const a = topicA();
    const b = structuredClone(a);
    change(b);
    expect(topicDrawsAlike(a, b)).toBe(false);
  });
});
