// The smallest module worker: says "ready" at once. The baseline of the search worker's start.
(self as unknown as { postMessage(message: unknown): void }).postMessage({ kind: 'ready' });
