import type { BrowserContext, Page } from 'playwright-core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { appUrl, collectPageErrors, useChromium } from './harness';

let context: BrowserContext;
let page: Page;
let errors: string[];

const browser = useChromium();
beforeEach(async () => {
  context = await browser().newContext({ viewport: { width: 1400, height: 900 } });
  page = await context.newPage();
  errors = collectPageErrors(page);
});
afterEach(async () => {
  expect(errors).toEqual([]);
  await context.close();
});

async function open(doc: string): Promise<void> {
  await page.goto(appUrl(`?doc=${doc}`));
  await page.waitForSelector('[data-view="mindmap"] [data-node-id]');
}

const readout = () => page.locator('.workspace-readout').textContent();
const topicCount = () => page.locator('[data-view="mindmap"] [data-node-id]').count();

async function boxes(): Promise<Map<string, { x: number; y: number; width: number; height: number }>> {
  const list = await page.$$eval('[data-view="mindmap"] [data-node-id]', (els) =>
    els.map((el) => {
      const r = el.getBoundingClientRect();
      return [el.getAttribute('data-node-id')!, { x: r.x, y: r.y, width: r.width, height: r.height }] as const;
    }),
  );
  return new Map(list);
}

describe('zoom', () => {
  it('stops at 400% and 20%, and the readout resets to 100%', async () => {
    await open('sample-overview');
    for (let i = 0; i < 45; i++) await page.getByRole('button', { name: '放大' }).click();
    expect(await readout()).toBe('400%');
    await expect(page.locator('.workspace-readout').getAttribute('aria-label')).resolves.toBe('缩放 400%，恢复原始大小');
    for (let i = 0; i < 45; i++) await page.getByRole('button', { name: '缩小' }).click();
    expect(await readout()).toBe('20%');
    await page.locator('.workspace-readout').click();
    expect(await readout()).toBe('100%');
  });

  it('fits a small map at 100%, never more', async () => {
    await open('sample-overview');
    await page.getByRole('tab', { name: '组织架构图' }).click();
    await page.getByRole('button', { name: '放大' }).click();
    await page.getByRole('button', { name: '适应' }).click();
    expect(await readout()).toBe('100%');
  });

  it('zooms with Ctrl and the wheel, committing after the gesture and keeping the point under the pointer', async () => {
    await open('sample-overview');
    const before = (await boxes()).get('ov-m-goal')!;
    const px = before.x + before.width / 2;
    const py = before.y + before.height / 2;
    await page.mouse.move(px, py);
    await page.keyboard.down('Control');
    for (let i = 0; i < 3; i++) await page.mouse.wheel(0, -100);
    await page.keyboard.up('Control');
    await page.waitForTimeout(400);
    const z = Math.exp(0.33);
    expect(await readout()).toBe(`${Math.round(100 * Math.round(z * 1000) / 1000)}%`);
    const after = (await boxes()).get('ov-m-goal')!;
    expect(Math.abs(after.x + after.width / 2 - px)).toBeLessThan(2);
    expect(after.width / before.width).toBeCloseTo(Math.round(z * 1000) / 1000, 2);
  });

  it('answers the zoom keys of the command catalogue: Ctrl+= and Ctrl+- step by 10%, Ctrl+0 fits', async () => {
    await open('sample-generated-400');
    const fitted = (await readout())!;
    expect(fitted).not.toBe('100%');
    await page.locator('[data-view="mindmap"]').focus();
    await page.keyboard.press('Control+Equal');
    expect(await readout()).toBe(`${parseInt(fitted, 10) + 10}%`);
    await page.keyboard.press('Control+Minus');
    expect(await readout()).toBe(fitted);
    await page.keyboard.press('Control+Equal');
    await page.keyboard.press('Control+Equal');
    await page.keyboard.press('Control+0');
    expect(await readout()).toBe(fitted);
  });
});

describe('reading a map', () => {
  it('shows the eight structures of the overview and re-lays a sheet when its structure changes', async () => {
    await open('sample-overview');
    const tabs = await page.getByRole('tab').allTextContents();
    expect(tabs).toEqual(['思维导图', '逻辑图', '括号图', '组织架构图', '树状图', '时间线', '鱼骨图', '树形表格']);
    await page.getByRole('tab', { name: '逻辑图' }).click();
    const root = async () => (await boxes()).get('ov-logic-0')!;
    const firstChild = async () => (await boxes()).get('ov-logic-1')!;
    expect((await firstChild()).x).toBeGreaterThan((await root()).x + (await root()).width);
    await page.getByLabel('结构').selectOption('orgchart/down');
    await page.waitForTimeout(100);
    expect((await firstChild()).y).toBeGreaterThan((await root()).y + (await root()).height);
    await page.getByLabel('结构').selectOption('logic/left');
    await page.waitForTimeout(100);
    expect((await firstChild()).x + (await firstChild()).width).toBeLessThan((await root()).x);
  });

  it('undoes and redoes a structure change like any other edit', async () => {
    await open('sample-overview');
    await page.getByRole('tab', { name: '逻辑图' }).click();
    const picker = page.getByLabel('结构');
    const before = await picker.inputValue();
    await picker.selectOption('orgchart/down');
    await page.locator('[data-node-id="ov-logic-0"]').click();
    await page.keyboard.press('Control+z');
    await expect.poll(() => picker.inputValue()).toBe(before);
    // One step only: nothing else is left to undo.
    await page.keyboard.press('Control+z');
    await expect.poll(() => page.locator('[role="status"]').textContent()).toBe('没有可撤销的操作');
    await page.keyboard.press('Control+Shift+Z');
    await expect.poll(() => picker.inputValue()).toBe('orgchart/down');
  });

  it('collapses and expands a branch, showing the hidden count', async () => {
    await open('sample-overview');
    const before = await topicCount();
    await page.locator('[data-node-id="ov-m-goal"]').hover();
    await page.locator('[data-collapse-for="ov-m-goal"]').click();
    await expect.poll(topicCount).toBe(before - 3);
    await expect(page.locator('[data-collapse-for="ov-m-goal"]').textContent()).resolves.toBe('3');
    await page.locator('[data-collapse-for="ov-m-goal"]').click();
    await expect.poll(topicCount).toBe(before);
  });

  it('moves the selection with the arrow keys to the topic with the lowest score', async () => {
    await open('sample-overview');
    await page.locator('[data-node-id="ov-mindmap-0"]').click();
    const expectNext = async (key: string, dx: number, dy: number) => {
      const all = await boxes();
      const current = await page.$eval('[aria-selected="true"][data-node-id]', (el) => el.getAttribute('data-node-id')!);
      const c = all.get(current)!;
      let best: string | null = null;
      let bestScore = Infinity;
      let bestAcross = Infinity;
      for (const [id, r] of all) {
        if (id === current) continue;
        const ox = r.x + r.width / 2 - (c.x + c.width / 2);
        const oy = r.y + r.height / 2 - (c.y + c.height / 2);
        const ahead = ox * dx + oy * dy;
        const across = Math.abs(dx !== 0 ? oy : ox);
        if (ahead <= 0.5) continue;
        const score = ahead + 2 * across;
        if (score < bestScore || (score === bestScore && across < bestAcross)) [best, bestScore, bestAcross] = [id, score, across];
      }
      await page.keyboard.press(key);
      const now = await page.$eval('[aria-selected="true"][data-node-id]', (el) => el.getAttribute('data-node-id')!);
      expect(now).toBe(best);
    };
    await expectNext('ArrowRight', 1, 0);
    await expectNext('ArrowDown', 0, 1);
    await expectNext('ArrowRight', 1, 0);
    await expectNext('ArrowUp', 0, -1);
    await page.locator('[data-node-id="ov-mindmap-0"]').click();
    await expectNext('ArrowLeft', -1, 0);
  });

  it('draws rich titles, note previews and pictures', async () => {
    await open('sample-notes');
    await expect(page.locator('[data-node-id="rich-loss"] .katex').count()).resolves.toBeGreaterThan(0);
    await expect(page.locator('[data-node-id="rich-perceptron"] .map-topic-note').textContent()).resolves.toContain('线性可分时收敛');
    await expect(page.locator('[data-node-id="rich-pictures"] img').count()).resolves.toBe(1);
    expect(await page.title()).toBe('青藤示例：笔记与公式 — 青藤思维图');
    await expect(page.locator('.titlebar-title').textContent()).resolves.toContain('青藤示例：笔记与公式');
  });

  it('opens a new blank document with a placeholder root', async () => {
    await open('new');
    await expect(page.locator('[data-node-id]').textContent()).resolves.toBe('无标题');
  });
});

describe('large maps', () => {
  it('draws only the topics inside the culling window above 200 topics', async () => {
    await open('sample-generated-201');
    await page.getByRole('button', { name: '放大' }).click();
    await page.locator('.workspace-readout').click();
    await page.waitForTimeout(200);
    const drawn = await topicCount();
    expect(drawn).toBeGreaterThan(0);
    expect(drawn).toBeLessThan(201);
    const ids = [...(await boxes()).keys()].sort();
    // A small scroll stays within the margin: the drawn set does not change.
    await page.locator('[data-view="mindmap"]').evaluate((el) => (el.scrollTop += 100));
    await page.waitForTimeout(300);
    expect([...(await boxes()).keys()].sort()).toEqual(ids);
    await open('sample-generated-200');
    expect(await topicCount()).toBe(200);
  });

  it('shows the minimap by itself for 40 topics and not for 17', async () => {
    await open('sample-generated-40');
    await expect(page.locator('.map-minimap').count()).resolves.toBe(1);
    await expect(page.locator('.map-minimap-title').textContent()).resolves.toBeTruthy();
    await open('sample-generated-17');
    await expect(page.locator('.map-minimap').count()).resolves.toBe(0);
    await page.getByRole('button', { name: '导航地图' }).click();
    // The minimap is drawn with the next frame after the click.
    await expect.poll(() => page.locator('.map-minimap').count()).toBe(1);
  });

  it('pans the view to a point pressed on the minimap and closes it with Escape', async () => {
    await open('sample-generated-400');
    await page.locator('.workspace-readout').click();
    const frame = page.locator('[data-view="mindmap"]');
    const before = await frame.evaluate((el) => [el.scrollLeft, el.scrollTop]);
    const body = await page.locator('.map-minimap-body canvas').boundingBox();
    // The top-left corner of the miniature: the view moves up and left.
    await page.mouse.click(body!.x + 6, body!.y + 6);
    const after = await frame.evaluate((el) => [el.scrollLeft, el.scrollTop]);
    expect(after[0]! + after[1]!).toBeLessThan(before[0]! + before[1]!);
    await page.locator('.map-minimap').press('Escape');
    await expect.poll(() => page.locator('.map-minimap').count()).toBe(0);
  });
});
