// Editing in Chromium on generated maps: from the key press (Tab on the selected root) to the new
// topic drawn with the title editor focused on it, one typed character in a title to the next
// frame, and a pasted 10,000-topic branch. Baseline in the same run: the same code on a 100-topic
// map. Run `npm run build` first. Prints figures; never fails on a time.
import { chromium } from 'playwright-core';
import { BENCH_CHROMIUM } from './bench-chromium.mjs';
import { startStaticServer } from '../scripts/serve.mjs';
import { createChild, open, typeCharacters } from './editor-steps.mjs';
import { mapTitleDrawn } from './map-title-drawn.mjs';

const SIZES = (process.env.EDITING_BENCH_SIZES ?? '100,1000,10000').split(',').map(Number);
const ROUNDS = 15;

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1] };
}

/** The clipboard form of one branch of `count` topics, five children per topic. */
function branchText(count) {
  const records = [{ title: '粘贴 0', children: [] }];
  for (let i = 1; i < count; i++) {
    const record = { title: `粘贴 ${i}`, children: [] };
    records[Math.floor((i - 1) / 5)].children.push(record);
    records.push(record);
  }
  return `nodera-nodes:v1:${JSON.stringify([records[0]])}`;
}

async function pasteBranch(page, lines) {
  const text = branchText(lines);
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  return page.evaluate(
    () =>
      new Promise((done) => {
        const status = document.querySelector('[role="status"]');
        const start = performance.now();
        document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'v', code: 'KeyV', ctrlKey: true, bubbles: true, cancelable: true }));
        const check = () => {
          if (status.textContent.startsWith('已粘贴')) requestAnimationFrame(() => done(performance.now() - start));
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      }),
  );
}

const { server, url } = await startStaticServer();
const browser = await chromium.launch(BENCH_CHROMIUM);
try {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const page = await context.newPage();
  const results = {};
  for (const n of SIZES) {
    await open(page, url, n);
    const creates = [];
    for (let r = 0; r < ROUNDS; r++) {
      creates.push(await createChild(page));
      // Esc takes the untouched topic back and returns to the selected topic.
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => document.querySelector('.title-editor').style.display === 'none');
    }
    await page.keyboard.press('F2');
    await page.waitForSelector('.title-editor:focus');
    const typing = await typeCharacters(page, 30);
    await page.waitForTimeout(400);
    const catchUp = [];
    for (let r = 0; r < 5; r++) catchUp.push(await mapTitleDrawn(page, 250, r));
    await page.keyboard.press('Escape');
    results[n] = { create: stats(creates.slice(2)), typing: stats(typing.frame.slice(2)), work: stats(typing.work.slice(2)), catchUp: stats(catchUp) };
    console.log(
      `${String(n).padStart(6)} topics: key to new topic editable median ${results[n].create.median.toFixed(1)} ms, p95 ${results[n].create.p95.toFixed(1)} ms; ` +
        `typed character to the next frame median ${results[n].typing.median.toFixed(1)} ms, p95 ${results[n].typing.p95.toFixed(1)} ms ` +
        `(its main-thread work median ${results[n].work.median.toFixed(1)} ms, p95 ${results[n].work.p95.toFixed(1)} ms); ` +
        `map shows the title ${results[n].catchUp.median.toFixed(1)} ms after the 250 ms pause (median)`,
    );
  }
  const base = results[SIZES[0]];
  for (const n of SIZES.slice(1)) {
    console.log(
      `ratio ${n}/${SIZES[0]}: create ${(results[n].create.median / base.create.median).toFixed(2)}×, typing p95 ${(results[n].typing.p95 / base.typing.p95).toFixed(2)}×, typing work p95 ${(results[n].work.p95 / base.work.p95).toFixed(2)}×`,
    );
  }
  // Paste: a 1,000-topic branch as the baseline, then 10,000, both into a fresh 100-topic map.
  const pastes = {};
  for (const lines of [1000, 10000]) {
    await open(page, url, 100);
    pastes[lines] = await pasteBranch(page, lines);
    console.log(`paste of a ${lines}-topic branch to the next frame: ${pastes[lines].toFixed(0)} ms`);
  }
  console.log(`ratio paste 10000/1000: ${(pastes[10000] / pastes[1000]).toFixed(2)}×`);
} finally {
  await browser.close();
  server.close();
}
