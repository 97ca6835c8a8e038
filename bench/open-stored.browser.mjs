// Opening a stored document in Chromium, as the application opens it after a restart: each
// generated map is first stored by an edit (a stored copy of the sample, in the browser database),
// then the page is loaded afresh on its address several times. Measured: the first complete frame
// of the map from the start of the page load and from the moment the workspace opens the document,
// and the canvas's share of it. Baseline in the same run: the same code on a 500-topic map.
// Run `npm run build` first. Prints figures; never fails on a time.
import { chromium } from 'playwright-core';
import { startStaticServer } from '../scripts/serve.mjs';

const SIZES = (process.env.OPEN_BENCH_SIZES ?? '500,5000,20000').split(',').map(Number);
const ROUNDS = 5;

/** Opens the generated sample, makes one edit (a new child of the root) and waits until it is stored. */
async function storeEdited(page, base, n) {
  await page.goto(new URL(`?doc=sample-generated-${n}`, base).href);
  const root = page.locator('[data-view="mindmap"] [data-node-id="g-0"]');
  await root.waitFor({ timeout: 600_000 });
  await root.click();
  await page.keyboard.press('Tab');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelector('.save-status')?.getAttribute('data-save-kind') === 'savedLocal', null, { timeout: 600_000 });
}

/** Loads the page on the stored document; answers the first complete frame's times. */
async function openStored(page, base, n) {
  await page.goto(new URL(`?doc=sample-generated-${n}`, base).href);
  await page.waitForSelector('[data-view="mindmap"] [data-node-id]', { timeout: 120_000 });
  // The first complete frame: two animation frames after the topics are in the DOM.
  return page.evaluate(
    () =>
      new Promise((done) =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            const now = performance.now();
            const mark = (name) => performance.getEntriesByName(name)[0].startTime;
            done({ fromLoad: now, fromOpen: now - mark('nodera:document-open'), canvas: now - mark('nodera:canvas-start') });
          }),
        ),
      ),
  );
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const { server, url } = await startStaticServer();
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  const results = [];
  for (const n of SIZES) {
    await storeEdited(page, url, n);
    const runs = [];
    for (let round = 0; round < ROUNDS; round++) runs.push(await openStored(page, url, n));
    results.push({ n, fromLoad: median(runs.map((r) => r.fromLoad)), fromOpen: median(runs.map((r) => r.fromOpen)), canvas: median(runs.map((r) => r.canvas)) });
  }
  const base = results[0];
  console.log(`opening a stored document (Chromium, 1400 × 900, median of ${ROUNDS} page loads)`);
  for (const r of results) {
    console.log(
      `${String(r.n).padStart(6)} topics: first complete frame ${r.fromLoad.toFixed(0)} ms after the page load began (×${(r.fromLoad / base.fromLoad).toFixed(2)} of ${base.n}), ` +
        `${r.fromOpen.toFixed(0)} ms after the document open (×${(r.fromOpen / base.fromOpen).toFixed(2)}), ${r.canvas.toFixed(0)} ms of it in the canvas (×${(r.canvas / base.canvas).toFixed(2)})`,
    );
  }
} finally {
  await browser.close();
  server.close();
}
