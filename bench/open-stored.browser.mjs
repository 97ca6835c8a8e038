// Opening a stored document in Chromium, as the application opens it after a restart: each
// generated map is first stored by an edit (a stored copy of the sample, in the browser database),
// then the page is loaded afresh on its address several times. Measured: the first complete frame
// of the map from the start of the page load and from the moment the workspace opens the document,
// and the canvas's share of it; then, once the page is idle, the first Tab (a new child of the root
// drawn with its title editor focused), which waits for whatever opening left undone. Baselines in the same run: the same code on a 500-topic map, and
// the same document stored without the projection kept beside its snapshot (as an older version
// stored it), which opening then reads from the CRDT.
// Run `npm run build` first. Prints figures; never fails on a time.
import { chromium } from 'playwright-core';
import { BENCH_CHROMIUM, firstCompleteFrame } from './bench-chromium.mjs';
import { startStaticServer } from '../scripts/serve.mjs';
import { createChild } from './editor-steps.mjs';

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
  return firstCompleteFrame(page);
}

/** Removes the projection stored beside the document's checkpoint; answers whether there was one. */
function removeStoredProjection(page, documentId) {
  return page.evaluate(
    (documentId) =>
      new Promise((done, fail) => {
        const opening = indexedDB.open('nodera-documents');
        opening.onerror = () => fail(opening.error);
        opening.onsuccess = () => {
          const db = opening.result;
          const store = db.transaction('checkpoints', 'readwrite').objectStore('checkpoints');
          const reading = store.get(documentId);
          reading.onsuccess = () => {
            const record = reading.result;
            const held = record.projection !== undefined;
            delete record.projection;
            store.put(record).onsuccess = () => {
              db.close();
              done(held);
            };
          };
        };
      }),
    documentId,
  );
}

/** Once the page is idle after opening: Tab on the root to the new topic drawn in its title editor; waits for its save. */
async function firstTab(page) {
  await page.evaluate(() => new Promise((done) => requestIdleCallback(() => done())));
  await page.locator('[data-view="mindmap"] [data-node-id="g-0"]').click();
  const ms = await createChild(page);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelector('.save-status')?.getAttribute('data-save-kind') === 'savedLocal', null, { timeout: 600_000 });
  return ms;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const { server, url } = await startStaticServer();
const browser = await chromium.launch(BENCH_CHROMIUM);
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  const results = [];
  for (const n of SIZES) {
    await storeEdited(page, url, n);
    const cached = [];
    const read = [];
    for (let round = 0; round < ROUNDS; round++) {
      cached.push({ ...(await openStored(page, url, n)), tab: await firstTab(page) });
      // The Tab's save stored a new checkpoint with its projection: taken out, then opened without.
      if (!(await removeStoredProjection(page, `sample-generated-${n}`))) throw new Error('no projection is stored beside the checkpoint');
      read.push({ ...(await openStored(page, url, n)), tab: await firstTab(page) });
    }
    // The canvas's share of the frame apart: what comes before it is the opening itself.
    const figures = (runs) => ({
      fromLoad: median(runs.map((r) => r.fromLoad)),
      fromOpen: median(runs.map((r) => r.fromOpen)),
      canvas: median(runs.map((r) => r.canvas)),
      opening: median(runs.map((r) => r.fromOpen - r.canvas)),
      openingBest: Math.min(...runs.map((r) => r.fromOpen - r.canvas)),
      tab: median(runs.map((r) => r.tab)),
    });
    results.push({ n, ...figures(cached), read: figures(read) });
  }
  const base = results[0];
  console.log(`opening a stored document (Chromium, 1400 × 900, median of ${ROUNDS} page loads)`);
  for (const r of results) {
    console.log(
      `${String(r.n).padStart(6)} topics: first complete frame ${r.fromLoad.toFixed(0)} ms after the page load began (×${(r.fromLoad / base.fromLoad).toFixed(2)} of ${base.n}), ` +
        `${r.fromOpen.toFixed(0)} ms after the document open (×${(r.fromOpen / base.fromOpen).toFixed(2)}): ${r.opening.toFixed(0)} ms (best ${r.openingBest.toFixed(0)}) before the canvas starts (×${(r.opening / base.opening).toFixed(2)}), ` +
        `${r.canvas.toFixed(0)} ms in the canvas (×${(r.canvas / base.canvas).toFixed(2)}); first Tab ${r.tab.toFixed(0)} ms (×${(r.tab / base.tab).toFixed(2)}); ` +
        `without the stored projection: ${r.read.fromOpen.toFixed(0)} ms after the open, ${r.read.opening.toFixed(0)} ms (best ${r.read.openingBest.toFixed(0)}) before the canvas (with it ×${(r.opening / r.read.opening).toFixed(2)}), first Tab ${r.read.tab.toFixed(0)} ms`,
    );
  }
} finally {
  await browser.close();
  server.close();
}
