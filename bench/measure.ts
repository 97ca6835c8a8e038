// Timing helpers shared by the Node benchmarks.

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

/** The value below which `p` per cent of `values` lie (the largest for p = 100). */
export function percentile(values: readonly number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))]!;
}

export interface Timing {
  wall: number;
  cpu: number;
}

/**
 * Median wall time and median processor time (user + system of this process) of `run` after
 * `warmUp` runs that let the compiler settle. On a shared machine the wall time includes waiting
 * for a core; the processor time does not.
 */
export function measure(run: () => void, repetitions = 9, warmUp = 5): Timing {
  for (let i = 0; i < warmUp; i++) run();
  const wall: number[] = [];
  const cpu: number[] = [];
  for (let i = 0; i < repetitions; i++) {
    const c0 = process.cpuUsage();
    const t0 = performance.now();
    run();
    wall.push(performance.now() - t0);
    const c = process.cpuUsage(c0);
    cpu.push((c.user + c.system) / 1000);
  }
  return { wall: median(wall), cpu: median(cpu) };
}

export const showTiming = (t: Timing): string => `${t.wall.toFixed(2)} ms wall, ${t.cpu.toFixed(2)} ms processor`;
