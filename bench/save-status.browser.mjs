// The save status costs the keystroke nothing it should not: from a typed title to the frame in
// which the map's box shows it (after the typing pause, with the save it starts) on a 10,000-topic
// map in Chromium, with the status label shown against the same page with the label hidden, rounds
// interleaved in one run. Run `npm run build` first. Prints figures; never fails on a time.
import { chromium } from 'playwright-core';
import { BENCH_CHROMIUM } from './bench-chromium.mjs';
import { startStaticServer } from '../scripts/serve.mjs';
import { mapTitleDrawn } from './map-title-drawn.mjs';

const TOPICS = Number(process.env.SAVE_STATUS_BENCH_TOPICS ?? 10000);
const ROUNDS = 16;
const PAUSE_MS = 250;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** Shows or hides the save status label. */
function setLabelHidden(page, hidden) {
  return page.evaluate((hidden) => {
    let style = document.getElementById('bench-hide-status');
    if (!style) {
      style = document.createElement('style');
      style.id = 'bench-hide-status';
      document.head.append(style);
    }
    style.textContent = hidden ? '.save-status { display: none !important; }' : '';
  }, hidden);
}

const { server, url } = await startStaticServer();
const browser = await chromium.launch(BENCH_CHROMIUM);
try {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  await page.goto(new URL(`?doc=sample-generated-${TOPICS}`, url).href);
  await page.waitForSelector('[data-view="mindmap"] [data-node-id="g-0"]', { timeout: 300_000 });
  await page.locator('[data-view="mindmap"] [data-node-id="g-0"]').click();
  await page.keyboard.press('F2');
  await page.waitForSelector('.title-editor:focus');
  // The first save stores the sample's copy; the rounds measure ordinary saves.
  await mapTitleDrawn(page, PAUSE_MS, -1);
  await page.waitForSelector('.save-status[data-save-kind="savedLocal"]', { timeout: 300_000 });
  const shown = [];
  const hidden = [];
  for (let round = 0; round < ROUNDS * 2; round++) {
    const hide = round % 2 === 1;
    await setLabelHidden(page, hide);
    (hide ? hidden : shown).push(await mapTitleDrawn(page, PAUSE_MS, round));
    await page.waitForSelector('.save-status[data-save-kind="savedLocal"]', { state: 'attached' });
    await page.waitForTimeout(300);
  }
  const [withLabel, without] = [median(shown.slice(2)), median(hidden.slice(2))];
  console.log(
    `${TOPICS} topics: typed title to the box drawn (after the ${PAUSE_MS} ms pause), median ${withLabel.toFixed(1)} ms with the save status shown, ` +
      `${without.toFixed(1)} ms with it hidden; ratio ${(withLabel / without).toFixed(3)} (target at most 1.05)`,
  );
} finally {
  await browser.close();
  server.close();
}
