import { describe, expect, it } from 'vitest';
import { IdleTask } from './idle-task';

/** A window with Node's timers for its frames and, optionally, idle callbacks. */
function timersWindow(idle: boolean): Window {
  const win = {
    requestAnimationFrame: (run: () => void) => setTimeout(run, 16),
    cancelAnimationFrame: (id: number) => clearTimeout(id),
    setTimeout: (run: () => void, ms: number) => setTimeout(run, ms),
    clearTimeout: (id: number) => clearTimeout(id),
    ...(idle
      ? {
          requestIdleCallback: (run: () => void) => setTimeout(run, 5),
          cancelIdleCallback: (id: number) => clearTimeout(id),
        }
      : {}),
  };
  return win as unknown as Window;
}

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

describe('idle task', () => {
  it.each([
    ['with idle callbacks', true],
    ['without them (after the next frame)', false],
  ])('runs once however often it is asked, again when asked after, and not once cancelled (%s)', async (_, idle) => {
    let runs = 0;
    const task = new IdleTask(timersWindow(idle), () => runs++);
    task.request();
    task.request();
    task.request();
    expect(runs).toBe(0);
    await pause(60);
    expect(runs).toBe(1);
    task.request();
    await pause(60);
    expect(runs).toBe(2);
    task.request();
    task.cancel();
    await pause(60);
    expect(runs).toBe(2);
    task.request();
    await pause(60);
    expect(runs).toBe(3);
  });

  it('runs at once without a window', () => {
    let runs = 0;
    new IdleTask(null, () => runs++).request();
    expect(runs).toBe(1);
  });
});
