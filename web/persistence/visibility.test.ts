import { beforeAll, describe, expect, it } from 'vitest';
import type { LoroDoc, LoroTreeNode } from 'loro-crdt';
import { canonicalHash } from './canonical-hash';
import { ROOT, entityContainer } from './container-names';
import { loadLoro, loro } from './loro-runtime';
import { parseRecord, rebaselineRecords } from './visibility';

beforeAll(async () => {
  await loadLoro();
});

function hex(bytes: Uint8Array): string {
  return [...bytes].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

/** A document with one hidden topic and its protection record. */
function hiddenTopic(): { doc: LoroDoc; node: LoroTreeNode; key: string } {
  const doc = new (loro().LoroDoc)();
  doc.setPeerId(1n);
  const tree = doc.getTree(entityContainer('tree', 's'));
  const node = tree.createNode();
  node.data.set('id', 'x');
  node.data.ensureMergeableText('title').insert(0, 'Hidden');
  doc.commit();
  const move = node.getLastMoveId();
  const key = 'record';
  doc.getMap(ROOT.visibility).set(key, {
    kind: 'tree',
    since: hex(doc.oplogVersion().encode()),
    sheetId: 's',
    nodes: [{ id: node.id, hash: canonicalHash(node.data.toJSON()), move: move ? `${move.counter}@${move.peer}` : null }],
    businessIds: ['x'],
    relations: [],
  });
  doc.commit();
  return { doc, node, key };
}

describe('protection baselines', () => {
  it('follow this peer own changes of hidden content but not another peer’s', () => {
    const { doc, node, key } = hiddenTopic();
    expect(rebaselineRecords(doc)).toBe(false);
    node.data.set('collapsed', true);
    doc.commit();
    expect(rebaselineRecords(doc)).toBe(true);
    doc.commit();
    const record = parseRecord(doc.getMap(ROOT.visibility).get(key));
    expect(record.kind === 'tree' && record.nodes[0]!.hash).toBe(canonicalHash(node.data.toJSON()));

    const other = doc.fork();
    other.setPeerId(2n);
    other.getTree(entityContainer('tree', 's')).getNodeByID(node.id)!.data.set('collapsed', false);
    other.commit();
    doc.import(other.export({ mode: 'update' }));
    expect(rebaselineRecords(doc)).toBe(false);
    const kept = parseRecord(doc.getMap(ROOT.visibility).get(key));
    expect(kept).toEqual(record);
  });

  it('refuse malformed records with the matching message', () => {
    const good = { kind: 'tree', since: '00', sheetId: 's', nodes: [], businessIds: [], relations: [] };
    expect(() => parseRecord({ ...good, since: 'xyz' })).toThrow('无效撤销可见性水位');
    expect(() => parseRecord({ ...good, nodes: [{ id: '1@1', hash: 'short', move: null }] })).toThrow('无效撤销可见性基线');
    expect(() => parseRecord({ ...good, relations: [{ id: 'r', hash: 7 }] })).toThrow('无效撤销关系基线');
    expect(() => parseRecord({ ...good, kind: 'other' })).toThrow('无效持久撤销可见性保护记录');
    expect(() => parseRecord({ kind: 'container', since: '00', container: 'c', hash: 'no' })).toThrow('无效撤销可见性基线');
  });
});
