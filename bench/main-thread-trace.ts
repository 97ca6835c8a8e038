// The page's main thread as a Chromium trace shows it: the tasks it ran and the performance marks
// the page set, so that a benchmark can tell how long the main thread was busy between two marks.
import type { BrowserContext, Page } from 'playwright-core';

interface TraceEvent {
  cat: string;
  name: string;
  ph: string;
  pid: number;
  tid: number;
  ts: number;
  dur?: number;
}

/** The main thread's busy intervals and marks, in microseconds of the trace clock. */
export class MainThreadTrace {
  private readonly busyIntervals: Array<[number, number]> = [];
  private readonly tasks: Array<[number, number]> = [];
  private readonly markTimes = new Map<string, number[]>();

  constructor(events: readonly TraceEvent[]) {
    const marks = events.filter((event) => event.cat === 'blink.user_timing');
    const main = marks[0];
    if (!main) throw new Error('the trace holds no performance marks');
    for (const mark of marks.sort((a, b) => a.ts - b.ts)) {
      const list = this.markTimes.get(mark.name) ?? [];
      list.push(mark.ts);
      this.markTimes.set(mark.name, list);
    }
    const tasks = events
      .filter((event) => event.pid === main.pid && event.tid === main.tid && event.ph === 'X' && event.name === 'ThreadControllerImpl::RunTask')
      .map((event): [number, number] => [event.ts, event.ts + (event.dur ?? 0)])
      .sort((a, b) => a[0] - b[0]);
    this.tasks.push(...tasks);
    for (const [start, end] of tasks) {
      const last = this.busyIntervals.at(-1);
      if (last && start <= last[1]) last[1] = Math.max(last[1], end);
      else this.busyIntervals.push([start, end]);
    }
  }

  /** The times of every mark named `name`, in order. */
  marks(name: string): number[] {
    return this.markTimes.get(name) ?? [];
  }

  /** Milliseconds the main thread was busy between `start` and `end`. */
  busy(start: number, end: number): number {
    let total = 0;
    for (const [from, to] of this.busyIntervals) {
      if (from >= end) break;
      if (to > start) total += Math.min(to, end) - Math.max(from, start);
    }
    return total / 1000;
  }

  /** The longest single task, in milliseconds, that overlapped the span between `start` and `end`. */
  longestTask(start: number, end: number): number {
    let longest = 0;
    for (const [from, to] of this.tasks) {
      if (from >= end) break;
      if (to > start) longest = Math.max(longest, to - from);
    }
    return longest / 1000;
  }
}

/** Runs `work` while Chromium traces the page's tasks and marks; answers its result and the trace. */
export async function traceMainThread<T>(context: BrowserContext, page: Page, work: () => Promise<T>): Promise<{ result: T; trace: MainThreadTrace }> {
  const cdp = await context.newCDPSession(page);
  const events: TraceEvent[] = [];
  cdp.on('Tracing.dataCollected', ({ value }) => events.push(...(value as unknown as TraceEvent[])));
  const complete = new Promise<void>((resolve) => cdp.once('Tracing.tracingComplete', () => resolve()));
  await cdp.send('Tracing.start', { traceConfig: { includedCategories: ['toplevel', 'blink.user_timing'] }, transferMode: 'ReportEvents' });
  const result = await work();
  await cdp.send('Tracing.end');
  await complete;
  await cdp.detach();
  return { result, trace: new MainThreadTrace(events) };
}
