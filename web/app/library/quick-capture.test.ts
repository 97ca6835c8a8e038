import { beforeAll, describe, expect, it } from 'vitest';
import { loadLoro } from '../../persistence/index';
import { newMachine, openWindow } from '../../test-fixtures/repository-windows';
import { documentWithTopics } from '../../test-fixtures/topic-documents';
import { quickCapture } from './quick-capture';

beforeAll(async () => {
  await loadLoro();
});

/** The titles of the root's children in the stored document, with their links. */
async function captured(repository: ReturnType<typeof openWindow>, documentId: string) {
  const document = (await repository.load(documentId))!;
  const sheet = document.sheets[0]!;
  const root = sheet.nodes.find((n) => n.id === sheet.rootNodeId)!;
  return { title: document.title, children: root.children.map((id) => sheet.nodes.find((n) => n.id === id)!).map((n) => [n.title, n.links?.[0]?.href]) };
}

describe('quickCapture', () => {
  it('makes the inbox on first use and appends to it after; a web address becomes the link', async () => {
    const repository = openWindow(newMachine());
    const first = await quickCapture(repository, { text: ' 买牛奶 ' }, null);
    const second = await quickCapture(repository, { text: '', url: 'https://example.org/a' }, null);
    expect(first).toMatchObject({ ok: true, recovered: false, message: '已保存到本机收件箱' });
    expect(second.ok && second.documentId).toBe(first.ok && first.documentId);
    expect(await captured(repository, first.ok ? first.documentId : '')).toEqual({
      title: '收件箱',
      children: [
        ['买牛奶', undefined],
        ['https://example.org/a', 'https://example.org/a'],
      ],
    });
  });

  it('writes to a chosen document, and to the recovery inbox with the reason when it is gone', async () => {
    const repository = openWindow(newMachine());
    await repository.save({ ...documentWithTopics(1, 5, 'doc-plan'), title: '计划' });
    expect(await quickCapture(repository, { text: '想法', url: 'ftp://x' }, 'doc-plan')).toMatchObject({ ok: true, message: '已保存到「计划」' });
    expect((await captured(repository, 'doc-plan')).children.at(-1)).toEqual(['想法', undefined]);
    await repository.remove('doc-plan');
    const recovered = await quickCapture(repository, { text: '想法二' }, 'doc-plan');
    expect(recovered).toMatchObject({ ok: true, recovered: true, message: '已保存到本地恢复收件箱' });
    expect(await captured(repository, recovered.ok ? recovered.documentId : '')).toEqual({ title: '本地恢复收件箱', children: [['想法二（原目标已删除）', undefined]] });
  });

  it('refuses empty input and reports a failed write', async () => {
    const machine = newMachine();
    const repository = openWindow(machine);
    expect(await quickCapture(repository, { text: '  ', url: ' ' }, null)).toMatchObject({ ok: false, code: 'EMPTY_INPUT' });
    const failing = openWindow(machine, { store: { ...machine.store, appendUpdate: () => Promise.reject(new Error('disk full')) } });
    expect(await quickCapture(failing, { text: 'x' }, null)).toMatchObject({ ok: false, code: 'WRITE_FAILED' });
  });
});
