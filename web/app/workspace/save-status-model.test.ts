import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SaveStatus } from '../../persistence/index';
import { SAVE_NOW_FLASH_MS, SaveStatusModel, type StatusSource } from './save-status-model';

/** A persist queue whose facts the test sets, and a repository whose derivations the test settles in any order. */
function fixture() {
  const facts = { pending: false, failed: false };
  const listeners = new Set<() => void>();
  const source: StatusSource = {
    isLocalWritePending: () => facts.pending,
    hasLocalWriteFailed: () => facts.failed,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  const derivations: { facts: [boolean, boolean]; settle: (status: SaveStatus) => void }[] = [];
  const repository = {
    deriveLabelFacts: (_id: string, writing: boolean, failed: boolean) =>
      new Promise<SaveStatus>((resolve) => derivations.push({ facts: [writing, failed], settle: resolve })),
  };
  const model = new SaveStatusModel('doc-1', source, repository);
  const change = (pending: boolean, failed = false) => {
    Object.assign(facts, { pending, failed });
    for (const listener of listeners) listener();
  };
  return { model, derivations, change };
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  vi.useRealTimers();
});

describe('SaveStatusModel', () => {
  it('derives again on every queue change and drops a derivation that ends after a newer one was shown', async () => {
    const { model, derivations, change } = fixture();
    model.follow();
    change(true);
    change(false, true);
    expect(derivations.map((d) => d.facts)).toEqual([
      [false, false],
      [true, false],
      [false, true],
    ]);
    derivations[2]!.settle({ kind: 'localWriteFailed' });
    await tick();
    derivations[1]!.settle({ kind: 'saving' });
    derivations[0]!.settle({ kind: 'savedLocal' });
    await tick();
    expect(model.status.value.kind).toBe('localWriteFailed');
    expect(model.detail.value).toBe('当前内容仍在内存中，尚未保存到本机');
  });

  it('shows an older derivation that ends before the newer one', async () => {
    const { model, derivations, change } = fixture();
    model.follow();
    change(true);
    derivations[1]!.settle({ kind: 'saving' });
    await tick();
    expect(model.status.value.kind).toBe('saving');
    expect(model.detail.value).toBe('正在写入本机，完成后可离线编辑');
  });

  it('flashes while saving now and for 1.5 s after the flush, a second save restarting the wait', async () => {
    vi.useFakeTimers();
    const { model } = fixture();
    let finish!: () => void;
    const saving = model.saveNow(() => new Promise<void>((resolve) => (finish = resolve)));
    expect(model.flashing.value).toBe(true);
    await vi.advanceTimersByTimeAsync(5000);
    expect(model.flashing.value).toBe(true);
    finish();
    await saving;
    await vi.advanceTimersByTimeAsync(SAVE_NOW_FLASH_MS - 100);
    await model.saveNow(() => Promise.reject(new Error('ignored')));
    await vi.advanceTimersByTimeAsync(SAVE_NOW_FLASH_MS - 100);
    expect(model.flashing.value).toBe(true);
    await vi.advanceTimersByTimeAsync(100);
    expect(model.flashing.value).toBe(false);
  });
});
