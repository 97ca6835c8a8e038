// The canvas on generated 5,000- and 20,000-topic maps in Chromium: time from opening the document
// (from the moment the workspace opens it) to the first complete frame, frame times while panning and zooming with the wheel, and the number
// of topic elements in the DOM. Baseline in the same run: the same code on a 500-topic map.
// Run `npm run build` first. Prints figures; never fails on a time.
import { chromium } from 'playwright-core';
import { startStaticServer } from '../scripts/serve.mjs';

const SIZES = [500, 5000, 20000];

async function measure(page, base, n) {
  await page.goto(new URL(`?doc=sample-generated-${n}`, base).href);
  await page.waitForSelector('[data-view="mindmap"] [data-node-id]', { timeout: 120_000 });
  // The first complete frame: two animation frames after the topics are in the DOM.
  const [firstFrame, canvasFrame] = await page.evaluate(
    () =>
      new Promise((done) =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            const now = performance.now();
            const mark = (name) => performance.getEntriesByName(name)[0].startTime;
            done([now - mark('nodera:document-open'), now - mark('nodera:canvas-start')]);
          }),
        ),
      ),
  );
  const frame = page.locator('[data-view="mindmap"]');
  const box = await frame.boundingBox();
  await page.locator('.workspace-readout').click();
  await page.evaluate(() => {
    const root = document.querySelector('[data-node-id="g-0"]');
    root?.scrollIntoView({ block: 'center', inline: 'center' });
  });
  await page.waitForTimeout(300);

  // Record every frame's duration while a scripted wheel session pans and zooms.
  await page.evaluate(() => {
    const w = window;
    w.__frames = [];
    let last = performance.now();
    const tick = (t) => {
      w.__frames.push(t - last);
      last = t;
      if (w.__recording) requestAnimationFrame(tick);
    };
    w.__recording = true;
    requestAnimationFrame((t) => {
      last = t;
      requestAnimationFrame(tick);
    });
  });
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  for (let i = 0; i < 40; i++) await page.mouse.wheel(i % 20 < 10 ? 120 : -120, 100);
  await page.keyboard.down('Control');
  for (let i = 0; i < 12; i++) await page.mouse.wheel(0, 100);
  for (let i = 0; i < 12; i++) await page.mouse.wheel(0, -100);
  await page.keyboard.up('Control');
  await page.waitForTimeout(400);
  for (let i = 0; i < 40; i++) await page.mouse.wheel(0, i % 20 < 10 ? 200 : -200);
  await page.waitForTimeout(400);
  const frames = await page.evaluate(() => {
    window.__recording = false;
    return window.__frames.slice(1);
  });
  frames.sort((a, b) => a - b);
  const p95 = frames[Math.min(frames.length - 1, Math.floor(frames.length * 0.95))];
  const median = frames[Math.floor(frames.length / 2)];
  const drawnAt100 = await page.locator('[data-view="mindmap"] [data-node-id]').count();
  await page.getByRole('button', { name: '适应' }).click();
  await page.waitForTimeout(300);
  const drawnAtFit = await page.locator('[data-view="mindmap"] [data-node-id]').count();
  return { n, firstFrame, canvasFrame, p95, median, frameCount: frames.length, drawnAt100, drawnAtFit };
}

const { server, url } = await startStaticServer();
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  const results = [];
  for (const n of SIZES) results.push(await measure(page, url, n));
  const base = results[0];
  console.log('canvas on generated maps (Chromium, 1400 × 900)');
  for (const r of results) {
    console.log(
      `${String(r.n).padStart(6)} topics: first complete frame ${r.firstFrame.toFixed(0)} ms after opening (×${(r.firstFrame / base.firstFrame).toFixed(2)} of ${base.n}), ` +
        `${r.canvasFrame.toFixed(0)} ms of it in the canvas (×${(r.canvasFrame / base.canvasFrame).toFixed(2)}); ` +
        `wheel pan/zoom frames p95 ${r.p95.toFixed(1)} ms, median ${r.median.toFixed(1)} ms over ${r.frameCount} frames (p95 ×${(r.p95 / base.p95).toFixed(2)}); ` +
        `topic elements in the DOM: ${r.drawnAt100} at 100%, ${r.drawnAtFit} at fit`,
    );
  }
} finally {
  await browser.close();
  server.close();
}
