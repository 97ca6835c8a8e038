// Letting the event loop run between slices of long work (exports, reading the library). A message
// channel answers at once; nested `setTimeout(0)` is clamped to 4 ms, which adds up over many slices.

/** Resolves after the event loop has had a turn (input, painting, other tasks). */
export function yieldToEventLoop(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}
