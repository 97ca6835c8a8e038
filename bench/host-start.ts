// When the desktop host started, for the benchmarks that time its start-up.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

/** When the newest host process started, in epoch milliseconds (10 ms resolution from /proc). */
export function hostProcessStart(): number {
  const pid = execFileSync('pgrep', ['-n', '-x', 'nodera'], { encoding: 'utf8' }).trim();
  // Field 22 of /proc/<pid>/stat, counted after the parenthesised command name.
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  const startTicks = Number(fields[19]);
  const uptimeSeconds = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
  const bootEpochMs = Date.now() - uptimeSeconds * 1000;
  return bootEpochMs + (startTicks / 100) * 1000;
}
