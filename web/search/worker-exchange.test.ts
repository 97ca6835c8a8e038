// The caller's side of the protocol against a scripted worker (Node has no module workers; the
// real worker runs in the Chromium tests): ready before the request, progress, time-out, abort,
// failures, and that every ending tears the worker down.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { WorkerMessage } from './search-protocol';
import { searchLibraryText } from './search-library-text';
import { CALLER_MESSAGES, exchangeWithWorker, type SearchWorker } from './worker-exchange';

/** A worker whose messages the test sends; it records what it was posted and whether it was ended. */
function scripted(onPost: (worker: ReturnType<typeof scripted>) => void = () => undefined) {
  const worker = {
    onmessage: null as SearchWorker['onmessage'],
    onerror: null as SearchWorker['onerror'],
    posted: [] as unknown[],
    terminated: false,
    postMessage(message: unknown) {
      worker.posted.push(message);
      onPost(worker);
    },
    terminate() {
      worker.terminated = true;
    },
    send(message: WorkerMessage) {
      worker.onmessage?.({ data: message } as MessageEvent<WorkerMessage>);
    },
  };
  return worker;
}

const request = { kind: 'search' as const, databaseName: 'db', query: 'q', documentIds: ['a'] };
const result = { matches: new Map(), truncatedDocuments: [], truncated: false, unreadable: [], completed: 1, total: 1 };

afterEach(() => vi.useRealTimers());

describe('exchangeWithWorker', () => {
  it('posts the request once after ready, passes progress on and resolves with the result, then tears down', async () => {
    const progress: number[] = [];
    const worker = scripted((w) => {
      w.send({ kind: 'ready' });
      w.send({ kind: 'progress', completed: 1, total: 2 });
      w.send({ kind: 'result', result });
    });
    const answer = exchangeWithWorker(request, { start: () => worker, onProgress: (completed) => progress.push(completed) });
    expect(worker.posted).toEqual([]);
    worker.send({ kind: 'ready' });
    await expect(answer).resolves.toEqual({ kind: 'result', result });
    expect([worker.posted, progress, worker.terminated, worker.onmessage]).toEqual([[request], [1], true, null]);
  });

  it.each<[string, (w: ReturnType<typeof scripted>, abort: AbortController) => void, string]>([
    ['an error message', (w) => w.send({ kind: 'error', message: '读不了' }), '读不了'],
    ['a worker error', (w) => w.onerror?.(new Event('error')), CALLER_MESSAGES.workerFailed],
    ['an abort', (_, abort) => abort.abort(), CALLER_MESSAGES.cancelled],
    ['a time-out', () => vi.advanceTimersByTime(60_000), CALLER_MESSAGES.timedOut],
  ])('fails on %s and terminates the worker', async (_, end, message) => {
    vi.useFakeTimers();
    const worker = scripted();
    const abort = new AbortController();
    const answer = exchangeWithWorker(request, { start: () => worker, signal: abort.signal });
    worker.send({ kind: 'ready' });
    end(worker, abort);
    await expect(answer).rejects.toThrow(message);
    expect(worker.terminated).toBe(true);
  });

  it('fails before starting when already aborted, and when the worker cannot start or take the request', async () => {
    const abort = new AbortController();
    abort.abort();
    let started = false;
    await expect(exchangeWithWorker(request, { signal: abort.signal, start: () => ((started = true), scripted()) })).rejects.toThrow(CALLER_MESSAGES.cancelled);
    expect(started).toBe(false);
    await expect(exchangeWithWorker(request, { start: () => { throw new Error('no workers'); } })).rejects.toThrow(CALLER_MESSAGES.cannotStart);
    const refusing = scripted(() => { throw new Error('cannot clone'); });
    const answer = exchangeWithWorker(request, { start: () => refusing });
    refusing.send({ kind: 'ready' });
    await expect(answer).rejects.toThrow(CALLER_MESSAGES.postFailed);
  });
});

describe('searchLibraryText', () => {
  it('refuses 257 characters before any worker starts, and a final message that is not a result', async () => {
    let started = 0;
    const start = () => {
      started += 1;
      const worker = scripted((w) => w.send({ kind: 'status', result: { statuses: new Map(), replacements: new Map() } }));
      queueMicrotask(() => worker.send({ kind: 'ready' }));
      return worker;
    };
    await expect(searchLibraryText('db', 'x'.repeat(257), ['a'], undefined, undefined, start)).rejects.toThrow(CALLER_MESSAGES.queryTooLong);
    expect(started).toBe(0);
    await expect(searchLibraryText('db', 'x'.repeat(256), ['a', 'a'], undefined, undefined, start)).rejects.toThrow(CALLER_MESSAGES.protocol);
    expect(started).toBe(1);
  });
});
