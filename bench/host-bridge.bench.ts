// Desktop host: start to first paint of the front end, and the bridge round trip of platform_info
// against an in-page message round trip (MessageChannel) as the baseline. Needs a display (the
// bench script runs it under xvfb-run).
import { it } from 'vitest';
import { HostSession } from '../host/tests/window/webdriver';
import { hostProcessStart } from './host-start';

const STARTS = 5;
const CALLS = 2000;

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]!;
}

it('host start-up and bridge round trip', async () => {
  const startups: number[] = [];
  const toNavigation: number[] = [];
  let session: HostSession | undefined;
  for (let i = 0; i < STARTS; i++) {
    session = await HostSession.start();
    const launched = hostProcessStart();
    const paintedAt = await session.waitFor<number>(
      `const paint = performance.getEntriesByName('first-contentful-paint')[0];
       return paint && document.querySelector('.window-frame') ? performance.timeOrigin + paint.startTime : 0;`,
      (value) => value > 0,
    );
    const navigationStart = await session.execute<number>('return performance.timeOrigin');
    startups.push(paintedAt - launched);
    toNavigation.push(navigationStart - launched);
    if (i < STARTS - 1) await session.stop();
  }
  startups.sort((a, b) => a - b);
  toNavigation.sort((a, b) => a - b);

  const timings = await session!.executeAsync<{ bridge: number[]; local: number[] }>(
    `const done = arguments[arguments.length - 1];
     const calls = arguments[0];
     (async () => {
       const bridge = [];
       const local = [];
       const channel = new MessageChannel();
       const echo = () => new Promise((resolve) => { channel.port2.onmessage = () => resolve(); channel.port1.postMessage(null); });
       // The page clock is coarse, so each sample is the mean of a batch of sequential calls.
       const batch = 20;
       for (let i = 0; i < 50; i++) await window.__NODERA_HOST__.invoke('platform_info');
       for (let i = 0; i < calls / batch; i++) {
         let t = performance.now();
         for (let j = 0; j < batch; j++) await window.__NODERA_HOST__.invoke('platform_info');
         bridge.push((performance.now() - t) / batch);
         t = performance.now();
         for (let j = 0; j < batch; j++) await echo();
         local.push((performance.now() - t) / batch);
       }
       done({ bridge, local });
     })();`,
    [CALLS],
  );
  await session!.stop();
  const bridge = timings.bridge.sort((a, b) => a - b);
  const local = timings.local.sort((a, b) => a - b);
  const row = (name: string, values: number[]) =>
    `${name.padEnd(34)} median ${percentile(values, 50).toFixed(3)} ms   p99 ${percentile(values, 99).toFixed(3)} ms (means of batches of 20)`;
  console.log(
    [
      '',
      `host process start to first contentful paint (${STARTS} launches): median ${percentile(startups, 50).toFixed(0)} ms, best ${startups[0]!.toFixed(0)} ms, worst ${startups.at(-1)!.toFixed(0)} ms (aim: under 1000 ms)`,
      `  of which process start to navigation start: median ${percentile(toNavigation, 50).toFixed(0)} ms`,
      row(`bridge platform_info (${CALLS} calls)`, bridge),
      row('baseline: in-page MessageChannel', local),
      `bridge / baseline (median): ${(percentile(bridge, 50) / percentile(local, 50)).toFixed(1)}x (aim: bridge median under 1 ms)`,
    ].join('\n'),
  );
});
