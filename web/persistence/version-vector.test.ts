import { beforeAll, describe, expect, it } from 'vitest';
import { LoroKernel } from './loro-kernel';
import { loadLoro } from './loro-runtime';
import { documentWithTopics } from '../test-fixtures/topic-documents';
import { updateDigest, versionVectorIncludes, versionVectorsEqual } from './version-vector';

beforeAll(async () => {
  await loadLoro();
});

describe('version vectors', () => {
  it('compares equality and inclusion, and treats undecodable bytes as unequal', () => {
    const kernel = LoroKernel.fromPortable(documentWithTopics(2));
    const v0 = kernel.exportVersionVector();
    kernel.apply({ type: 'node.setTitle', sheetId: 'sheet-1', nodeId: 'n0', title: 'x' });
    const v1 = kernel.exportVersionVector();
    expect(versionVectorsEqual(v0, v0.slice())).toBe(true);
    expect(versionVectorsEqual(v0, v1)).toBe(false);
    expect(versionVectorIncludes(v1, v0)).toBe(true);
    expect(versionVectorIncludes(v0, v1)).toBe(false);
    const garbage = new Uint8Array([255, 255, 255]);
    expect(versionVectorsEqual(garbage, garbage)).toBe(false);
    expect(versionVectorIncludes(v1, garbage)).toBe(false);
    kernel.dispose();
  });
});

describe('updateDigest', () => {
  it('is the same for the same changes however they were encoded, and differs for other changes', () => {
    const a = LoroKernel.fromPortable(documentWithTopics(2), { peerId: 11n, now: () => 0 });
    const b = LoroKernel.fromPortable(documentWithTopics(2), { peerId: 11n, now: () => 0 });
    const base = a.exportVersionVector();
    const history = a.exportSnapshot();
    a.apply({ type: 'node.setTitle', sheetId: 'sheet-1', nodeId: 'n0', title: 'same' });
    b.apply({ type: 'node.setTitle', sheetId: 'sheet-1', nodeId: 'n0', title: 'same' });
    const fromA = a.exportUpdates(base);
    const digest = updateDigest(fromA, history);
    expect(digest).toMatch(/^[0-9a-f]{64}$/);
    expect(updateDigest(b.exportUpdates(base), history)).toBe(digest);
    a.apply({ type: 'node.setTitle', sheetId: 'sheet-1', nodeId: 'n0', title: 'other' });
    expect(updateDigest(a.exportUpdates(base), history)).not.toBe(digest);
    // The whole history reads on its own.
    expect(updateDigest(a.exportUpdates())).toMatch(/^[0-9a-f]{64}$/);
    expect(() => updateDigest(fromA)).toThrow('更新缺少前置依赖');
    a.dispose();
    b.dispose();
  });
});
