// The canvas on generated 5,000- and 20,000-topic maps in Chromium: time from opening the document
// (from the moment the workspace opens it) to the first complete frame, frame times while panning and zooming with the wheel, and the number
// of topic elements in the DOM. Baselines in the same run: the same code on a 500-topic map, and
// for the frames, a page that does nothing but scroll and scale an empty stage under the same wheel
// session (what the headless browser's own frame pacing and compositing cost).
// Run `npm run build` first. Prints figures; never fails on a time.
import { chromium } from 'playwright-core';
import { BENCH_CHROMIUM, firstCompleteFrame } from './bench-chromium.mjs';
import { startStaticServer } from '../scripts/serve.mjs';

const SIZES = [500, 5000, 20000];

/** Frame durations (sorted) while a scripted wheel session pans and zooms over `box`. */
async function wheelFrames(page, box) {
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
  return frames.sort((a, b) => a - b);
}

const p95Of = (sorted) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))];
const medianOf = (sorted) => sorted[Math.floor(sorted.length / 2)];

/** The same wheel session over a scrolling frame with an empty stage that Ctrl+wheel scales. */
async function emptyPage(page) {
  await page.setContent(`<body style="margin:0"><div id="f" style="position:absolute;inset:40px 0 0 0;overflow:auto;background:#fafbf8">
<div style="position:relative;width:40000px;height:40000px"><div id="w" style="position:absolute;width:40000px;height:40000px;transform-origin:0 0"></div></div></div>
<script>
let z = 1, frame = 0;
f.addEventListener('wheel', (e) => {
  if (!e.ctrlKey) return;
  e.preventDefault();
  z *= Math.exp(-e.deltaY * 0.001);
  if (!frame) frame = requestAnimationFrame(() => { frame = 0; w.style.transform = 'scale(' + z + ')'; });
}, { passive: false });
f.scrollLeft = 20000;
f.scrollTop = 20000;
</script></body>`);
  await page.waitForTimeout(300);
  const frames = await wheelFrames(page, { x: 0, y: 40, width: 1400, height: 860 });
  return { p95: p95Of(frames), median: medianOf(frames), frameCount: frames.length };
}

async function measure(page, base, n) {
  await page.goto(new URL(`?doc=sample-generated-${n}`, base).href);
  const { fromOpen: firstFrame, canvas: canvasFrame } = await firstCompleteFrame(page);
  const frame = page.locator('[data-view="mindmap"]');
  const box = await frame.boundingBox();
  await page.locator('.workspace-readout').click();
  await page.evaluate(() => {
    const root = document.querySelector('[data-node-id="g-0"]');
    root?.scrollIntoView({ block: 'center', inline: 'center' });
  });
  await page.waitForTimeout(300);

  const frames = await wheelFrames(page, box);
  const p95 = p95Of(frames);
  const median = medianOf(frames);
  const drawnAt100 = await page.locator('[data-view="mindmap"] [data-node-id]').count();
  await page.getByRole('button', { name: '适应' }).click();
  await page.waitForTimeout(300);
  const drawnAtFit = await page.locator('[data-view="mindmap"] [data-node-id]').count();
  return { n, firstFrame, canvasFrame, p95, median, frameCount: frames.length, drawnAt100, drawnAtFit };
}

const { server, url } = await startStaticServer();
const browser = await chromium.launch(BENCH_CHROMIUM);
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  const empty = await emptyPage(page);
  const results = [];
  for (const n of SIZES) results.push(await measure(page, url, n));
  const base = results[0];
  console.log('canvas on generated maps (Chromium, 1400 × 900)');
  console.log(
    `empty page, same wheel session: frames p95 ${empty.p95.toFixed(1)} ms, median ${empty.median.toFixed(1)} ms over ${empty.frameCount} frames`,
  );
  for (const r of results) {
    console.log(
      `${String(r.n).padStart(6)} topics: first complete frame ${r.firstFrame.toFixed(0)} ms after opening (×${(r.firstFrame / base.firstFrame).toFixed(2)} of ${base.n}), ` +
        `${r.canvasFrame.toFixed(0)} ms of it in the canvas (×${(r.canvasFrame / base.canvasFrame).toFixed(2)}); ` +
        `wheel pan/zoom frames p95 ${r.p95.toFixed(1)} ms, median ${r.median.toFixed(1)} ms over ${r.frameCount} frames (p95 ×${(r.p95 / base.p95).toFixed(2)} of ${base.n}, ×${(r.p95 / empty.p95).toFixed(2)} of the empty page); ` +
        `topic elements in the DOM: ${r.drawnAt100} at 100%, ${r.drawnAtFit} at fit`,
    );
  }
} finally {
  await browser.close();
  server.close();
}
