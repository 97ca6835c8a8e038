// The library's background search: started for one request and ended after it. It says "ready"
// at once and loads what answers the request meanwhile, so that the caller's request and the
// loading overlap.

import type { SearchRequest, StatusRequest, WorkerMessage } from './search-protocol';
import { SEARCH_UNREADABLE } from './search-protocol';

const scope = self as unknown as { postMessage(message: WorkerMessage): void; onmessage: ((event: MessageEvent<SearchRequest | StatusRequest>) => void) | null };
const post = (message: WorkerMessage) => scope.postMessage(message);
const answering = import('./worker-requests');
// Awaited when the request comes; a failed load is answered then.
answering.catch(() => undefined);

let answered = false;
scope.onmessage = (event) => {
  // One request per worker.
  if (answered) return;
  answered = true;
  const request = event.data;
  answering.then(
    ({ answerRequest }) => answerRequest(request, post),
    () => post({ kind: 'error', message: SEARCH_UNREADABLE }),
  );
};
post({ kind: 'ready' });
