import { beforeAll, describe, expect, it } from 'vitest';
import { LoroKernel } from './loro-kernel';
import { LIMITS, SHALLOW_MESSAGE, checkBlob, checkCombined } from './limits';
import { loadLoro, loro } from './loro-runtime';
import { documentWithTopics } from '../test-fixtures/topic-documents';

beforeAll(async () => {
  await loadLoro();
});

function shallowSnapshot(): Uint8Array {
  const doc = new (loro().LoroDoc)();
  doc.getText('t').insert(0, 'hello');
  doc.commit();
  doc.getText('t').insert(5, ' world');
  doc.commit();
  return doc.export({ mode: 'shallow-snapshot', frontiers: doc.oplogFrontiers() });
}

describe('blob limits', () => {
  it('refuses a blob above 32 MiB before decoding it', () => {
    const big = new Uint8Array(LIMITS.bytes + 1);
    expect(checkBlob(big)).toEqual({ ok: false, message: 'Loro 更新超过二进制大小上限' });
    expect(() => LoroKernel.fromSnapshot(big)).toThrow('Loro 更新超过二进制大小上限');
  });

  it('refuses a shallow snapshot, opening and importing', () => {
    const shallow = shallowSnapshot();
    expect(checkBlob(shallow)).toEqual({ ok: false, message: SHALLOW_MESSAGE });
    expect(() => LoroKernel.fromSnapshot(shallow)).toThrow(SHALLOW_MESSAGE);
    const kernel = LoroKernel.fromPortable(documentWithTopics(1));
    expect(kernel.importUpdates(shallow, { lineage: kernel.getLineage() })).toEqual({
      ok: false,
      code: 'UPDATE_INVALID',
      message: `Loro 更新未导入：${SHALLOW_MESSAGE}`,
    });
    kernel.dispose();
  });

  it('describes a valid update and refuses bytes that are not one', () => {
    const doc = new (loro().LoroDoc)();
    doc.setPeerId(5n);
    doc.getMap('m').set('k', 1);
    doc.commit();
    const check = checkBlob(doc.export({ mode: 'update' }));
    expect(check).toMatchObject({ ok: true, mode: 'update', peerIds: ['5'] });
    expect(checkBlob(new Uint8Array([0, 1, 2, 3, 4]))).toMatchObject({ ok: false, message: expect.stringMatching(/^无效 Loro 更新：/) });
  });

  it('passes an ordinary document as a combined state', () => {
    const kernel = LoroKernel.fromPortable(documentWithTopics(5));
    const doc = new (loro().LoroDoc)();
    doc.import(kernel.exportSnapshot());
    expect(checkCombined(doc, kernel.exportSnapshot().length)).toEqual({ ok: true });
    expect(checkCombined(doc, LIMITS.bytes + 1)).toEqual({ ok: false, message: 'Loro 联合状态超过二进制大小上限' });
    kernel.dispose();
  });
});
