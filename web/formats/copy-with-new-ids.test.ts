import { describe, expect, it } from 'vitest';
import { GROUPS_EXTENSION, validateDocument } from '../model/index';
import { sampleDocument } from '../samples/index';
import { counterIds } from '../test-fixtures/editing-documents';
import { copyWithNewIds, importCopyTitle } from './copy-with-new-ids';

describe('copyWithNewIds', () => {
  it('gives every record a new id, keeps references and stays valid', () => {
    const source = sampleDocument('sample-overview')!;
    const sheet = source.sheets[0]!;
    const [a, b] = sheet.nodes[0]!.children;
    sheet.relations = [{ id: 'r1', from: a!, to: b! }];
    sheet.extensions = { ...sheet.extensions, [GROUPS_EXTENSION]: { boundaries: [{ id: 'b1', parentId: sheet.rootNodeId, startNodeId: a!, endNodeId: b! }], summaries: [] } };
    expect(validateDocument(source).ok).toBe(true);
    const { document, nodeIds } = copyWithNewIds(source, counterIds());
    expect(validateDocument(document)).toEqual({ ok: true, document });
    expect(document.documentId).not.toBe(source.documentId);
    expect(document.title).toBe(`${source.title} 导入副本`);
    const oldIds = new Set(source.sheets.flatMap((s) => [s.id, ...s.nodes.map((n) => n.id)]));
    expect(document.sheets.flatMap((s) => [s.id, ...s.nodes.map((n) => n.id)]).some((id) => oldIds.has(id))).toBe(false);
    const copied = document.sheets[0]!;
    expect(copied.relations![0]).toMatchObject({ from: nodeIds.get(a!), to: nodeIds.get(b!) });
    expect(copied.extensions![GROUPS_EXTENSION]).toMatchObject({ boundaries: [{ parentId: nodeIds.get(sheet.rootNodeId), startNodeId: nodeIds.get(a!) }] });
    // The source is untouched.
    expect(sheet.relations[0]!.id).toBe('r1');
  });

  it('names untitled documents', () => {
    expect(importCopyTitle('  ')).toBe('未命名文档 导入副本');
  });
});
