// Waiting until the browser has drawn the next frame, with a bound for pages that draw none.

/** How long to wait at most: a hidden page draws no frames. */
const NO_FRAME_MS = 100;

/** Resolves once the next frame is drawn, or after a moment when no frame comes. */
export function afterNextFrame(): Promise<void> {
  return new Promise((resolve) => {
    const fallback = setTimeout(resolve, NO_FRAME_MS);
    requestAnimationFrame(() =>
      // The frame is drawn after its animation callbacks: the task after them follows the drawing.
      setTimeout(() => {
        clearTimeout(fallback);
        resolve();
      }, 0),
    );
  });
}
