// Work deferred to the main thread's idle time, so that it stays off the frames of a gesture.

/** The longest wait for idle time before the work runs anyway (a busy page must still catch up). */
const IDLE_TIMEOUT_MS = 100;

/** One piece of deferred work: asked for any number of times, run once in the next idle period. */
export class IdleTask {
  private idle = 0;
  private frame = 0;
  private timer = 0;

  constructor(
    private readonly win: Window | null,
    private readonly work: () => void,
  ) {}

  private get pending(): boolean {
    return this.idle !== 0 || this.frame !== 0 || this.timer !== 0;
  }

  /** Runs the work in the next idle period (at once without a window); nothing more while it waits. */
  request(): void {
    const win = this.win;
    if (!win) {
      this.work();
      return;
    }
    if (this.pending) return;
    // Typed as always there, but WebKit has none.
    if (typeof (win as Partial<Window>).requestIdleCallback === 'function') {
      this.idle = win.requestIdleCallback(this.fire, { timeout: IDLE_TIMEOUT_MS });
      return;
    }
    // Without idle callbacks (WebKit): right after the next frame has been drawn.
    this.frame = win.requestAnimationFrame(() => {
      this.frame = 0;
      this.timer = win.setTimeout(this.fire, 0);
    });
  }

  /** Drops the waiting run. */
  cancel(): void {
    const win = this.win;
    if (!win) return;
    if (this.idle) win.cancelIdleCallback(this.idle);
    if (this.frame) win.cancelAnimationFrame(this.frame);
    if (this.timer) win.clearTimeout(this.timer);
    this.idle = this.frame = this.timer = 0;
  }

  private readonly fire = (): void => {
    this.idle = this.frame = this.timer = 0;
    this.work();
  };
}
