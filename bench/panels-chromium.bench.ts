// The panels around the map in Debian's Chromium on a 10,000-topic map, each against a baseline
// of the same map in the same run: opening the property panel against toggling the minimap, and
// applying a map style against a full rebuild of the canvas (the outline and back), each to the
// settled frame that shows it. Needs `npm run build` first. Prints figures; never fails on a time.
import type { Server } from 'node:http';
import { BENCH_CHROMIUM } from './chromium-page';
import { chromium, type Page } from 'playwright-core';
import { it } from 'vitest';
// @ts-expect-error -- a plain ES module without type declarations
import { startStaticServer } from '../scripts/serve.mjs';
import { median } from './measure';

const RUNS = 7;
const MAP = '[data-view="mindmap"]';

/** What ends a timing: an element shown, or (with `background`) its background no longer that colour. */
interface Done {
  selector: string;
  background?: string;
}

/** Clicks `trigger` in the page and answers the time until the frame in which `done` first holds has been drawn. */
function timeClick(page: Page, trigger: string, done: Done): Promise<number> {
  return page.evaluate(
    ({ trigger, done }) =>
      new Promise<number>((resolve) => {
        const holds = () => {
          const element = document.querySelector(done.selector);
          return element !== null && (done.background === undefined || getComputedStyle(element).backgroundColor !== done.background);
        };
        const start = performance.now();
        (document.querySelector(trigger) as HTMLElement).click();
        const check = () => {
          if (!holds()) {
            requestAnimationFrame(check);
            return;
          }
          // After this frame's style, layout and paint, a message task runs.
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve(performance.now() - start);
          channel.port2.postMessage(0);
        };
        requestAnimationFrame(check);
      }),
    { trigger, done },
  );
}

async function openMenuItem(page: Page, menu: string, commandId: string): Promise<string> {
  await page.getByRole('menuitem', { name: menu, exact: true }).click();
  return `.editing-menu-list [data-command-id="${commandId}"]`;
}

const fmt = (ms: number): string => `${ms.toFixed(1)} ms`;

it('property panel against the minimap toggle, and a map style against a canvas rebuild, on 10,000 topics', async () => {
  const { server, url } = (await startStaticServer()) as { server: Server; url: string };
  const browser = await chromium.launch(BENCH_CHROMIUM);
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
    await page.goto(new URL('?doc=sample-generated-10000', url).href);
    await page.waitForSelector(`${MAP} [data-node-id="g-0"]`, { timeout: 300_000 });
    await page.locator(`${MAP} [data-node-id="g-0"]`).click();
    await page.waitForTimeout(300);

    const panels: number[] = [];
    const minimaps: number[] = [];
    for (let i = 0; i < RUNS; i++) {
      panels.push(await timeClick(page, await openMenuItem(page, '节点', 'panel.properties'), { selector: '.side-panel .properties-panel' }));
      await page.getByRole('button', { name: '关闭边栏' }).click();
      await page.waitForTimeout(100);
      minimaps.push(await timeClick(page, '.workspace-minimap-toggle', { selector: '.map-minimap' }));
      await page.locator('.workspace-minimap-toggle').click();
      await page.waitForTimeout(100);
    }
    const [panel, minimap] = [median(panels), median(minimaps)];
    console.log(`10,000 topics, open to the settled frame, median: property panel ${fmt(panel)}, minimap ${fmt(minimap)}, ratio ${(panel / minimap).toFixed(2)} (at most 2)`);

    const presets = ['lecture', 'blueprint', 'moss-paper', 'journal'];
    const styles: number[] = [];
    const rebuilds: number[] = [];
    await page.locator(await openMenuItem(page, '视图', 'view.mapStyle')).click();
    for (let i = 0; i < RUNS; i++) {
      const preset = presets[i % presets.length]!;
      const colourBefore = await page.locator(`${MAP} [data-node-id="g-0"]`).evaluate((el) => getComputedStyle(el).backgroundColor);
      styles.push(
        await timeClick(
          page,
          `.map-style-card[data-preset-id="${preset}"]`,
          { selector: `${MAP} [data-node-id="g-0"]`, background: colourBefore },
        ),
      );
      await page.waitForTimeout(100);
      // A full rebuild: the outline, then the map drawn afresh from nothing.
      await page.locator('.editing-views button', { hasText: '大纲' }).click();
      await page.waitForSelector('[data-view="outline"]');
      rebuilds.push(await timeClick(page, '.editing-views button:first-child', { selector: `${MAP} [data-node-id="g-0"]` }));
      await page.waitForTimeout(100);
    }
    const [style, rebuild] = [median(styles), median(rebuilds)];
    console.log(`10,000 topics, to the settled frame, median: map style ${fmt(style)}, canvas rebuild ${fmt(rebuild)}, ratio ${(style / rebuild).toFixed(2)} (at most 1.2)`);
  } finally {
    await browser.close();
    await new Promise<void>((resolve) => server.close(() => resolve()));
  }
});
