// Letting the event loop run between slices of a long export. A message channel answers at once;
// nested `setTimeout(0)` is clamped to 4 ms, which adds up over the many slices of a large picture.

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
