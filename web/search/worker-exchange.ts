// One exchange with a fresh search worker: wait for "ready", post the one request, pass progress
// on, and settle on the first other message. A time-out, an abort or a worker error fails the
// exchange; every ending detaches the handlers, clears the timer, drops the abort listener and
// terminates the worker.

import type { SearchRequest, StatusRequest, WorkerMessage } from './search-protocol';

/** The part of a worker the exchange uses. */
export interface SearchWorker {
  onmessage: ((event: MessageEvent<WorkerMessage>) => void) | null;
  onerror: ((event: Event) => void) | null;
  postMessage(message: SearchRequest | StatusRequest): void;
  terminate(): void;
}

/** The texts of the caller's failures. */
export const CALLER_MESSAGES = {
  cancelled: '搜索已取消',
  cannotStart: '无法启动后台正文搜索；当前仅按文档标题显示',
  timedOut: '正文搜索超时；当前结果不代表完整搜索，请缩小范围或稍后重试',
  postFailed: '正文搜索请求未能启动',
  workerFailed: '后台正文读取失败；当前仅按文档标题显示',
  protocol: '正文搜索协议不匹配',
  queryTooLong: '搜索词最多 256 个字符，尚未执行正文查询',
} as const;

/** How long a whole search may take. */
export const SEARCH_TIMEOUT_MS = 60_000;

/** A failure of the exchange; `aborted` when the caller cancelled it. */
export class SearchFailure extends Error {
  constructor(
    message: string,
    readonly aborted = false,
  ) {
    super(message);
    this.name = aborted ? 'AbortError' : 'SearchFailure';
  }
}

/** Starts the module worker of the library search. */
export function startSearchWorker(): SearchWorker {
  return new Worker(new URL('./search-worker.ts', import.meta.url), { type: 'module' }) as unknown as SearchWorker;
}

/** What an exchange is run with. */
export interface ExchangeOptions {
  signal?: AbortSignal;
  onProgress?: (completed: number, total: number) => void;
  timeoutMs?: number;
  start?: () => SearchWorker;
}

/** Runs one request through a fresh worker; answers the worker's final message. */
export function exchangeWithWorker(request: SearchRequest | StatusRequest, options: ExchangeOptions = {}): Promise<WorkerMessage> {
  const { signal, onProgress } = options;
  if (signal?.aborted) return Promise.reject(new SearchFailure(CALLER_MESSAGES.cancelled, true));
  let worker: SearchWorker;
  try {
    worker = (options.start ?? startSearchWorker)();
  } catch {
    return Promise.reject(new SearchFailure(CALLER_MESSAGES.cannotStart));
  }
  return new Promise<WorkerMessage>((resolve, reject) => {
    let posted = false;
    const tearDown = () => {
      worker.onmessage = null;
      worker.onerror = null;
      clearTimeout(timer);
      signal?.removeEventListener('abort', onAbort);
      worker.terminate();
    };
    const fail = (failure: SearchFailure) => {
      tearDown();
      reject(failure);
    };
    const onAbort = () => fail(new SearchFailure(CALLER_MESSAGES.cancelled, true));
    const timer = setTimeout(() => fail(new SearchFailure(CALLER_MESSAGES.timedOut)), options.timeoutMs ?? SEARCH_TIMEOUT_MS);
    signal?.addEventListener('abort', onAbort);
    worker.onerror = () => fail(new SearchFailure(CALLER_MESSAGES.workerFailed));
    worker.onmessage = (event) => {
      const message = event.data;
      if (message?.kind === 'ready') {
        if (posted) return;
        posted = true;
        try {
          worker.postMessage(request);
        } catch {
          fail(new SearchFailure(CALLER_MESSAGES.postFailed));
        }
        return;
      }
      if (message?.kind === 'progress') {
        onProgress?.(message.completed, message.total);
        return;
      }
      if (message?.kind === 'error') {
        fail(new SearchFailure(message.message));
        return;
      }
      tearDown();
      resolve(message);
    };
  });
}
