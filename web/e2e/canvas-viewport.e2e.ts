// The canvas view on a 5,000-topic map in Chromium: the viewport it keeps (instead of reading the
// frame after drawing) agrees with the frame's layout, and culling keeps every topic in view drawn,
// after wheel scrolling, wheel zoom, resizing, hiding, programmatic moves and a new model.
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { CanvasProbe } from './fixtures/canvas-page';
import { collectPageErrors, launchChromium, serveFixturePage, type ServedFixture } from './harness';

let browser: Browser;
let served: ServedFixture | undefined;
let page: Page;
let errors: string[];

beforeAll(async () => {
  served = await serveFixturePage('canvas.html');
  browser = await launchChromium();
}, 180_000);

afterAll(async () => {
  await browser?.close();
  await served?.close();
});

beforeEach(async () => {
  page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  errors = collectPageErrors(page);
  await page.goto(served!.url);
  await page.waitForFunction(() => 'probe' in window);
});

afterEach(async () => {
  expect(errors).toEqual([]);
  await page.close();
});

function run<T>(call: (probe: CanvasProbe) => T): Promise<T> {
  return page.evaluate(`(${call.toString()})(window.probe)`) as Promise<T>;
}

/** How far the kept viewport is from the laid-out one (null within a pixel's rounding), and the topics in view left undrawn. */
async function state(): Promise<{ off: unknown; missing: string[] }> {
  return run((probe) => {
    const { kept, fresh } = probe.viewports();
    const scale = 1400 / Math.max(1, fresh.width);
    const worst = Math.max(...(['x', 'y', 'width', 'height'] as const).map((k) => Math.abs(kept[k] - fresh[k]) * scale));
    return { off: worst > 1.5 ? { kept, fresh } : null, missing: probe.missing().slice(0, 5) };
  });
}

/** Culling catches up in idle time: wait for it, and fail when it never does. */
const settles = () => expect.poll(state, { timeout: 3000, interval: 50 }).toEqual({ off: null, missing: [] });

describe('canvas viewport and culling on a large map', () => {
  it('stay right through wheel scrolling, wheel zoom, resizing, programmatic moves and a new model', async () => {
    await settles();
    await page.mouse.move(700, 470);
    const steps: [string, () => Promise<unknown>][] = [
      ['zoom to 100% and pan', () => run((probe) => {
        probe.setZoom(1);
        probe.panTo(3000, 3000);
      })],
      ['wheel down and right', async () => {
        for (let i = 0; i < 12; i++) await page.mouse.wheel(160, 240);
      }],
      ['wheel zoom out', async () => {
        await page.keyboard.down('Control');
        for (let i = 0; i < 6; i++) await page.mouse.wheel(0, 100);
        await page.keyboard.up('Control');
      }],
      ['wheel zoom in', async () => {
        await page.keyboard.down('Control');
        for (let i = 0; i < 9; i++) await page.mouse.wheel(0, -100);
        await page.keyboard.up('Control');
      }],
      ['resize the window', () => page.setViewportSize({ width: 900, height: 640 })],
      ['reveal a far topic', () => run((probe) => probe.revealTopic('g-4999'))],
      ['pan far', () => run((probe) => probe.panTo(200, 200))],
      ['draw the map again', () => run((probe) => probe.show(5000))],
      ['hide and show the map', async () => {
        await page.evaluate(() => (document.getElementById('host')!.style.display = 'none'));
        await page.waitForTimeout(100);
        await page.evaluate(() => (document.getElementById('host')!.style.display = ''));
      }],
      ['fit', () => run((probe) => probe.fit())],
    ];
    for (const [name, step] of steps) {
      await step();
      await settles().catch((error: Error) => {
        throw new Error(`after "${name}": ${error.message}`);
      });
    }
  });

  it('follows a scroll range that a smaller map shrinks at once, before the browser reports the scroll', async () => {
    await run((probe) => probe.setZoom(1));
    const undrawn = await run((probe) => {
      probe.panTo(1e6, 1e6);
      probe.show(600);
      return probe.missing();
    });
    expect(undrawn).toEqual([]);
    await settles();
  });
});
