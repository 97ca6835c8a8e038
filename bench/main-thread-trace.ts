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
  /** The thread's processor time in the event, when the trace has it. */
  tdur?: number;
}

/** A task of the main thread: when it ran and the processor time it took. */
interface Task {
  start: number;
  end: number;
  cpu: number;
}

/** The main thread's busy intervals and marks, in microseconds of the trace clock. */
export class MainThreadTrace {
  private readonly busyIntervals: Array<[number, number]> = [];
  /** Top-level tasks in order; one nested in another (a nested run loop) is left out. */
  private readonly tasks: Task[] = [];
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
      .map((event): Task => ({ start: event.ts, end: event.ts + (event.dur ?? 0), cpu: event.tdur ?? event.dur ?? 0 }))
      .sort((a, b) => a.start - b.start);
    for (const task of tasks) {
      const last = this.busyIntervals.at(-1);
      if (last && task.start <= last[1]) {
        if (task.end <= last[1]) continue;
        last[1] = task.end;
      } else {
        this.busyIntervals.push([task.start, task.end]);
      }
      this.tasks.push(task);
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

  /**
   * Milliseconds of processor time the main thread spent between `start` and `end`; a task that
   * only partly falls in the span counts in proportion. Unlike `busy`, it leaves out the time the
   * thread waited for a core on a loaded machine.
   */
  processor(start: number, end: number): number {
    let total = 0;
    for (const task of this.tasks) {
      if (task.start >= end) break;
      if (task.end <= start || task.end === task.start) continue;
      total += (task.cpu * (Math.min(task.end, end) - Math.max(task.start, start))) / (task.end - task.start);
    }
    return total / 1000;
  }

  /** The longest single task, in milliseconds, that overlapped the span between `start` and `end`. */
  longestTask(start: number, end: number): number {
    let longest = 0;
    for (const task of this.tasks) {
      if (task.start >= end) break;
      if (task.end > start) longest = Math.max(longest, task.end - task.start);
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
