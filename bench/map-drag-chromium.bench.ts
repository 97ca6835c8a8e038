// Dragging topics in Debian's Chromium on generated maps, against the same map's baselines in the
// same run: a pointer move during a topic drag until its frame is drawn (p95 on 5,000 topics),
// against a plain pan (a scroll) of the same map; and a drop onto another topic until the frame
// that shows the moved branch (median on 10,000 topics), against Tab on the same map until the new
// topic is drawn with its title editor. Needs `npm run build` first. Prints figures; never fails
// on a time.
import type { Server } from 'node:http';
// @ts-expect-error -- a plain ES module without type declarations
import { createChild } from './editor-steps.mjs';
import { BENCH_CHROMIUM } from './chromium-page';
import { chromium, type Page } from 'playwright-core';
import { it } from 'vitest';
// @ts-expect-error -- a plain ES module without type declarations
import { startStaticServer } from '../scripts/serve.mjs';
import { median, percentile } from './measure';

const MOVES = 80;
const DROPS = 9;
const MAP = '[data-view="mindmap"]';

/** Starts timing on every `type` event of the map frame; each time ends after the next drawn frame. */
async function recordFrames(page: Page, type: string): Promise<void> {
  await page.evaluate(
    ({ type, selector }) => {
      const w = window as unknown as { __frames: number[] };
      w.__frames = [];
      document.querySelector(selector)!.addEventListener(
        type,
        () => {
          const start = performance.now();
          // After this frame's callbacks, style, layout and paint, a message task runs.
          requestAnimationFrame(() => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => w.__frames.push(performance.now() - start);
            channel.port2.postMessage(0);
          });
        },
        { capture: true },
      );
    },
    { type, selector: MAP },
  );
}

async function frames(page: Page): Promise<number[]> {
  await page.waitForTimeout(100);
  return page.evaluate(() => (window as unknown as { __frames: number[] }).__frames);
}

async function openMap(page: Page, base: string, topics: number): Promise<void> {
  await page.goto(new URL(`?doc=sample-generated-${topics}`, base).href);
  await page.waitForSelector(`${MAP} [data-node-id="g-0"]`, { timeout: 300_000 });
  await page.locator(`${MAP} [data-node-id="g-0"]`).click();
  await page.waitForTimeout(300);
}

/** Centres of the drawn leaf topics inside the frame's view, in window coordinates. */
async function visibleLeaves(page: Page): Promise<{ id: string; x: number; y: number }[]> {
  return page.$$eval(`${MAP} .map-topic`, (els) => {
    const frame = document.querySelector('[data-view="mindmap"]')!.getBoundingClientRect();
    return els
      .filter((el) => !document.querySelector(`[data-collapse-for="${el.getAttribute('data-node-id')}"]`))
      .map((el) => ({ id: el.getAttribute('data-node-id')!, box: el.getBoundingClientRect() }))
      .filter(({ box }) => box.left > frame.left + 40 && box.right < frame.right - 40 && box.top > frame.top + 40 && box.bottom < frame.bottom - 40)
      .map(({ id, box }) => ({ id, x: box.left + box.width / 2, y: box.top + box.height / 2 }));
  });
}

async function dragFrames(page: Page): Promise<number[]> {
  const [leaf] = await visibleLeaves(page);
  if (!leaf) throw new Error('no leaf in view');
  await page.mouse.move(leaf.x, leaf.y);
  await page.mouse.down();
  await page.mouse.move(leaf.x + 10, leaf.y + 10);
  await recordFrames(page, 'pointermove');
  for (let i = 0; i < MOVES; i++) await page.mouse.move(leaf.x + 10 + 3 * i, leaf.y + 10 + 2 * (i % 20));
  const times = await frames(page);
  await page.keyboard.press('Escape');
  await page.mouse.up();
  return times;
}

async function panFrames(page: Page): Promise<number[]> {
  const box = (await page.locator(MAP).boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await recordFrames(page, 'scroll');
  for (let i = 0; i < MOVES; i++) {
    await page.mouse.wheel(i % 40 < 20 ? 24 : -24, i % 2 === 0 ? 16 : -16);
    await page.waitForTimeout(5);
  }
  return frames(page);
}

/** A leaf dropped onto another leaf, until the frame in which the dropped topic stands somewhere new. */
async function dropTime(page: Page): Promise<number> {
  const leaves = await visibleLeaves(page);
  const [from, onto] = [leaves[0]!, leaves[leaves.length - 1]!];
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + 10, from.y + 10);
  await page.mouse.move(onto.x, onto.y, { steps: 4 });
  await page.evaluate(
    ({ id, selector }) => {
      const w = window as unknown as { __drop: Promise<number> };
      const frame = document.querySelector(selector)!;
      w.__drop = new Promise((done) => {
        frame.addEventListener(
          'pointerup',
          () => {
            const start = performance.now();
            const before = document.querySelector(`[data-node-id="${id}"]`) as HTMLElement;
            const place = `${before.style.left} ${before.style.top}`;
            const check = () => {
              const now = document.querySelector(`[data-node-id="${id}"]`) as HTMLElement | null;
              if (now && `${now.style.left} ${now.style.top}` !== place) {
                const channel = new MessageChannel();
                channel.port1.onmessage = () => done(performance.now() - start);
                channel.port2.postMessage(0);
              } else requestAnimationFrame(check);
            };
            requestAnimationFrame(check);
          },
          { capture: true, once: true },
        );
      });
    },
    { id: from.id, selector: MAP },
  );
  await page.mouse.up();
  return page.evaluate(() => (window as unknown as { __drop: Promise<number> }).__drop);
}

/** Tab on the selected root until the new topic is drawn with its title editor focused. */
async function tabTime(page: Page): Promise<number> {
  await page.locator(`${MAP} [data-node-id="g-0"]`).click();
  const time = (await createChild(page)) as number;
  await page.keyboard.press('Escape');
  return time;
}

const fmt = (ms: number): string => `${ms.toFixed(1)} ms`;

it('drag frames against a pan, and a drop against Tab', async () => {
  const { server, url } = (await startStaticServer()) as { server: Server; url: string };
  const browser = await chromium.launch(BENCH_CHROMIUM);
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    page.on('pageerror', (error) => console.error(`page error: ${error.message}`));

    await openMap(page, url, 5000);
    await dragFrames(page); // warm-up
    const drag = percentile(await dragFrames(page), 95);
    const pan = percentile(await panFrames(page), 95);
    console.log(`5,000 topics, pointer move to frame p95: drag ${fmt(drag)}, pan ${fmt(pan)}, ratio ${(drag / pan).toFixed(2)} (at most 1.5)`);

    await openMap(page, url, 10000);
    const drops: number[] = [];
    const tabs: number[] = [];
    for (let i = 0; i < DROPS; i++) {
      drops.push(await dropTime(page));
      await page.keyboard.press('Control+z');
      await page.waitForTimeout(200);
      tabs.push(await tabTime(page));
      await page.keyboard.press('Control+z');
      await page.waitForTimeout(200);
    }
    const [drop, tab] = [median(drops), median(tabs)];
    console.log(`10,000 topics, to the settled frame, median: drop ${fmt(drop)}, Tab ${fmt(tab)}, ratio ${(drop / tab).toFixed(2)} (at most 1.5)`);
  } finally {
    await browser.close();
    await new Promise<void>((resolve) => server.close(() => resolve()));
  }
});
