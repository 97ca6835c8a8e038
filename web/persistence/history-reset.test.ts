import { beforeAll, describe, expect, it } from 'vitest';
import { connectionTo, newMachine, openWindow, retitle } from '../test-fixtures/repository-windows';
import { documentWithTopics } from '../test-fixtures/topic-documents';
import { resetLocalHistoryAfterSave } from './history-reset';
import { loadLoro } from './loro-runtime';
import { PersistQueue } from './persist-queue';

beforeAll(async () => {
  await loadLoro();
});

const DOC = 'doc-history';

/** A stored document opened for editing, saved by a persist queue; `refuse` makes the store refuse appends. */
async function opened() {
  const machine = newMachine();
  let refuse = false;
  const store = connectionTo(machine.store, {
    appendUpdate: (...args) => (refuse ? Promise.reject(new Error('磁盘已满')) : machine.store.appendUpdate(...args)),
  });
  const repository = openWindow(machine, { store });
  await repository.save(documentWithTopics(3, 5, DOC));
  const kernel = (await repository.openLoro(DOC))!;
  const queue = new PersistQueue(kernel, repository).followKernel();
  return { machine, repository, kernel, queue, refuse: (value: boolean) => (refuse = value) };
}

describe('resetLocalHistoryAfterSave', () => {
  it('saves the pending edit, then clears the local history and keeps the document', async () => {
    const { repository, kernel, queue } = await opened();
    retitle(kernel, 'n0', 'kept');
    expect(kernel.canUndo()).toBe(true);
    const outcome = await resetLocalHistoryAfterSave(kernel, queue, repository);
    expect(outcome).toEqual({ ok: true, message: '已清空本机撤销与重做历史；请检查保存与同步状态，再重新执行刚才的操作。' });
    expect(kernel.canUndo()).toBe(false);
    expect(JSON.stringify(await repository.load(DOC))).toContain('"kept"');
  });

  it('refuses while the save fails, and without a repository', async () => {
    const { repository, kernel, queue, refuse } = await opened();
    refuse(true);
    retitle(kernel, 'n0', 'not stored');
    expect(await resetLocalHistoryAfterSave(kernel, queue, repository)).toEqual({ ok: false, message: '本机保存未完成，撤销历史未清空' });
    expect(kernel.canUndo()).toBe(true);
    expect((await resetLocalHistoryAfterSave(kernel, queue, null)).message).toBe('无法确认本机保存，请先导出备份');
  });

  it('refuses when the store does not hold what the kernel holds', async () => {
    const { repository, kernel, queue } = await opened();
    retitle(kernel, 'n0', 'saved');
    await queue.flushPersist();
    queue.dispose();
    // An edit no save will ever take.
    retitle(kernel, 'n1', 'only in memory');
    expect(await resetLocalHistoryAfterSave(kernel, queue, repository)).toEqual({ ok: false, message: '无法核验本机保存，撤销历史未清空' });
    expect(kernel.canUndo()).toBe(true);
  });
});
