// Random command sequences, including malformed ones: whatever the kernel accepts must leave a
// valid document, whatever it refuses must leave the document as it was, and a batch must agree
// with applying the same commands one by one.
import { describe, expect, it } from 'vitest';
import fixture from '../test-fixtures/model-sample-document.json';
import type { Command } from './command-types';
import { DocumentKernel } from './document-kernel';
import { validateDocument } from './validate-document';

function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state ^ (state >>> 15), 0x2c1b3c6d) + 0x6d2b79f5) >>> 0;
    return state / 2 ** 32;
  };
}

function commandMaker(next: () => number, kernel: DocumentKernel): () => Command {
  const pick = <T>(items: readonly T[]): T => items[Math.floor(next() * items.length)]!;
  let serial = 0;
  return () => {
    const sheets = kernel.listSheets();
    const sheetId = next() < 0.05 ? 'missing' : pick(sheets).id;
    const nodes = kernel.toPortable().sheets.find((s) => s.id === sheetId)?.nodes.map((n) => n.id) ?? ['x'];
    const node = () => (next() < 0.05 ? 'ghost' : pick(nodes));
    const fresh = () => (next() < 0.1 ? pick(nodes) : `n${(serial += 1)}`);
    const junk = pick<unknown>([null, 3, 'text', [], {}, { x: 1, y: 2 }, undefined]);
    const maybe = <T>(good: T): T => (next() < 0.15 ? (junk as T) : good);
    const commands: Command[] = [
      { type: 'node.createChild', sheetId, parentId: node(), newNodeId: fresh(), title: 't', index: pick([undefined, 0, 2, 99]) },
      { type: 'node.createChild', sheetId, parentId: node(), newNodeId: fresh(), title: 't' },
      { type: 'node.createSibling', sheetId, referenceNodeId: node(), newNodeId: fresh(), title: '', position: pick(['after', 'before'] as const) },
      { type: 'node.setTitle', sheetId, nodeId: node(), title: maybe('x') },
      { type: 'node.move', sheetId, nodeId: node(), placement: next() < 0.5 ? { parentId: node(), index: pick([0, 1, 5]) } : { parentId: node(), afterSiblingId: pick([null, node()]) } },
      { type: 'node.delete', sheetId, nodeIds: [node(), ...(next() < 0.3 ? [node()] : [])] },
      { type: 'node.setStyle', sheetId, nodeId: node(), style: maybe(pick([null, { color: '#fff' }])) },
      { type: 'node.setNote', sheetId, nodeId: node(), note: maybe(pick([null, { format: 'plain' as const, text: 'n' }])) },
      { type: 'node.setCanvasOffset', sheetId, nodeId: node(), offset: maybe(pick([null, { x: 3, y: 4 }])) },
      { type: 'node.setLayoutOverride', sheetId, nodeId: node(), spec: maybe(pick([null, { structure: 'logic' as const, direction: 'left' as const }])) },
      { type: 'relation.create', sheetId, relationId: fresh(), from: node(), to: node() },
      { type: 'boundary.create', sheetId, boundary: { id: fresh(), parentId: node(), startNodeId: node(), endNodeId: node() } },
      { type: 'summary.create', sheetId, summary: { id: fresh(), parentId: node(), startNodeId: node(), endNodeId: node(), title: 's' } },
      { type: 'node.restoreSubtree', sheetId, parentId: node(), index: 0, nodes: [{ id: fresh(), title: 'r', children: [] }] },
      { type: 'node.cancelLocalCreate', sheetId, nodeId: node(), outbound: 'never_outbound', hasTypedInCreateSession: false },
      { type: 'sheet.create', sheetId: fresh(), title: 's', rootNodeId: fresh(), rootTitle: 'r', layout: { type: 'mindmap', direction: 'right' } },
      { type: 'sheet.delete', sheetId },
      { type: 'sheet.setStructure', sheetId, spec: maybe({ structure: 'tree' as const, direction: 'both' as const }) },
      { type: 'asset.detach', sheetId, nodeId: node(), assetId: 'sha256:2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824' },
    ];
    return pick(commands);
  };
}

describe('kernel invariants under random commands', () => {
  it.each([1, 2, 3])('seed %i', (seed) => {
    const next = random(seed);
    const kernel = DocumentKernel.fromPortable(fixture);
    const twin = DocumentKernel.fromPortable(fixture);
    const make = commandMaker(next, kernel);
    for (let step = 0; step < 250; step += 1) {
      const before = kernel.toPortable();
      const batch = next() < 0.5 ? [make()] : [make(), make()];
      const outcome = kernel.applyBatch(batch);
      const after = kernel.toPortable();
      const check = validateDocument(after);
      expect(check.ok ? [] : check.issues).toEqual([]);
      if (!outcome.ok) {
        expect(after).toEqual(before);
        continue;
      }
      // The same commands one by one reach the same document.
      for (const command of batch) expect(twin.apply(command).ok).toBe(true);
      const { updatedAt: _a, ...left } = twin.toPortable();
      const { updatedAt: _b, ...right } = after;
      expect(left).toEqual(right);
      if (outcome.changed) twin.restore(after);
    }
  });
});
