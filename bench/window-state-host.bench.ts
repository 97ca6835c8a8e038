// Desktop host: start to first contentful paint with a saved window state to restore, against a
// start without one in the same run, and the window's size at that first paint. Needs a display
// (the bench script runs it under xvfb-run).
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { it } from 'vitest';
import { HostSession, freshProfile, removeProfile } from '../host/tests/window/webdriver';
import { hostProcessStart } from './host-start';
import { median } from './measure';

const ROUNDS = 5;
const SAVED = { x: 120, y: 60, width: 1000, height: 700, maximized: false };

/** One start on a fresh profile, seeded with the saved state or not: milliseconds to first paint, and the size then. */
async function start(seeded: boolean): Promise<{ ms: number; size: string }> {
  const profile = freshProfile();
  if (seeded) {
    const folder = join(profile.env.XDG_CONFIG_HOME, 'me.tovik.app.nodera');
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, 'window-state.json'), JSON.stringify(SAVED, null, 2));
  }
  const session = await HostSession.start([], {}, profile);
  try {
    const launched = hostProcessStart();
    const painted = await session.waitFor<{ at: number; size: string } | null>(
      `const paint = performance.getEntriesByName('first-contentful-paint')[0];
       return paint && document.querySelector('.window-frame') ? { at: performance.timeOrigin + paint.startTime, size: innerWidth + '×' + innerHeight } : null;`,
      (value) => value !== null,
      30_000,
    );
    return { ms: painted!.at - launched, size: painted!.size };
  } finally {
    await session.stop();
    await removeProfile(profile);
  }
}

it('host start to first paint with a saved window state, against without one', async () => {
  const runs = { seeded: [] as number[], plain: [] as number[] };
  const sizes = new Set<string>();
  for (let round = 0; round < ROUNDS + 1; round++) {
    const plain = await start(false);
    const seeded = await start(true);
    if (round === 0) continue;
    runs.plain.push(plain.ms);
    runs.seeded.push(seeded.ms);
    sizes.add(seeded.size);
  }
  const ratio = median(runs.seeded) / median(runs.plain);
  console.log(
    `host start to first contentful paint: with a saved state ${median(runs.seeded).toFixed(0)} ms, without ${median(runs.plain).toFixed(0)} ms; ` +
      `ratio ${ratio.toFixed(2)} (aim within 1.05); page size at first paint with the state: ${[...sizes].join(', ')} (saved ${SAVED.width}×${SAVED.height})`,
  );
});
