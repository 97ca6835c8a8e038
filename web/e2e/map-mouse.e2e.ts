import type { BrowserContext, Locator, Page } from 'playwright-core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { appUrl, collectPageErrors, outlineText, useChromium } from './harness';

let context: BrowserContext;
let errors: string[];

const browser = useChromium();
beforeEach(async () => {
  context = await browser().newContext({ viewport: { width: 1280, height: 800 } });
});
afterEach(async () => {
  await context.close();
});

const MAP = '[data-view="mindmap"]';
/** R with A (and its child A1), B and C, built by keyboard in a new document. */
const BUILT = ['R', '  A', '    A1', '  B', '  C'];

function topic(page: Page, title: string): Locator {
  return page.locator(`${MAP} [data-node-id]`, { hasText: new RegExp(`^${title}$`) });
}

async function box(locator: Locator): Promise<{ x: number; y: number; width: number; height: number }> {
  const b = await locator.boundingBox();
  if (!b) throw new Error('not drawn');
  return b;
}

async function typeLine(page: Page, text: string): Promise<void> {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

/** A new document, whose root opens with its title in the editor, built into R, A, A1, B, C. */
async function openBuilt(): Promise<Page> {
  const page = await context.newPage();
  errors = collectPageErrors(page);
  await page.goto(appUrl('?doc=new'));
  await page.waitForSelector('.title-editor:focus');
  await typeLine(page, 'R');
  await page.keyboard.press('Tab');
  await typeLine(page, 'A');
  await page.keyboard.press('Tab');
  await typeLine(page, 'A1');
  await topic(page, 'A').click();
  await page.keyboard.press('Enter');
  await typeLine(page, 'B');
  await page.keyboard.press('Enter');
  await typeLine(page, 'C');
  expect(await tree(page)).toEqual(BUILT);
  return page;
}

/** The tree as the outline lists it, read by switching views there and back. */
async function tree(page: Page): Promise<string[]> {
  await page.keyboard.press('Control+\\');
  await page.waitForSelector('[data-view="outline"]');
  const rows = await outlineText(page);
  await page.keyboard.press('Control+\\');
  await page.waitForSelector(`${MAP} [data-node-id]`);
  return rows;
}

type Spot = 'top' | 'middle' | 'bottom';
const SPOT: Record<Spot, number> = { top: 0.1, middle: 0.5, bottom: 0.9 };

/** Presses on a topic, moves past the threshold and on to the point, in real pointer events. */
async function pressAndMove(page: Page, from: Locator, to: { x: number; y: number }): Promise<void> {
  const b = await box(from);
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2);
  await page.mouse.down();
  await page.mouse.move(b.x + b.width / 2 + 8, b.y + b.height / 2 + 8, { steps: 2 });
  await page.mouse.move(to.x, to.y, { steps: 8 });
}

async function spotOf(target: Locator, spot: Spot): Promise<{ x: number; y: number }> {
  const b = await box(target);
  return { x: b.x + b.width / 2, y: b.y + b.height * SPOT[spot] };
}

async function selectedTitles(page: Page): Promise<string[]> {
  return page.$$eval(`${MAP} [data-node-id][aria-selected="true"]`, (els) => els.map((el) => el.textContent!.trim()).sort());
}

/** The client point halfway along an SVG path of the map (a relation's hit area). */
async function midpointOf(page: Page, selector: string): Promise<{ x: number; y: number }> {
  return page.$eval(selector, (el) => {
    const path = el as SVGPathElement;
    const p = path.getPointAtLength(path.getTotalLength() / 2);
    const m = path.getScreenCTM()!;
    return { x: p.x * m.a + p.y * m.c + m.e, y: p.x * m.b + p.y * m.d + m.f };
  });
}

describe('the map by mouse', () => {
  it('opens a stored document with its root selected and the map focused, so keys work at once', async () => {
    const page = await context.newPage();
    errors = collectPageErrors(page);
    await page.goto(appUrl('?doc=sample-overview'));
    await page.waitForSelector(`${MAP} [data-node-id][aria-selected="true"]`);
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-view'))).toBe('mindmap');
    const before = await page.locator(`${MAP} [data-node-id]`).count();
    await page.keyboard.press('Tab');
    await page.waitForSelector('.title-editor:focus');
    expect(await page.locator(`${MAP} [data-node-id]`).count()).toBe(before + 1);
    expect(errors).toEqual([]);
  });

  it('drops topics onto topics, before and after siblings, each drop one undo step; a drop into its own branch is refused', async () => {
    const page = await openBuilt();
    const cases: [string, string, string, Spot, string[]][] = [
      ['onto a topic: its last child', 'C', 'A', 'middle', ['R', '  A', '    A1', '    C', '  B']],
      ['on the top of a sibling: before it', 'C', 'A', 'top', ['R', '  C', '  A', '    A1', '  B']],
      ['on the bottom of a sibling: after it', 'A', 'B', 'bottom', ['R', '  B', '  A', '    A1', '  C']],
      ['onto its own child: refused, nothing changes', 'A', 'A1', 'middle', BUILT],
    ];
    for (const [name, dragged, target, spot, expected] of cases) {
      await pressAndMove(page, topic(page, dragged), await spotOf(topic(page, target), spot));
      // The ghost connector shows where it would land before the button is let go.
      if (expected !== BUILT) expect(await page.locator('.map-drag-ghost').count(), name).toBeGreaterThan(0);
      await page.mouse.up();
      expect(await tree(page), name).toEqual(expected);
      expect(await page.locator('.map-topic--dragging').count(), name).toBe(0);
      if (expected === BUILT) {
        expect(await page.locator('[role="status"]').textContent(), name).toBe('');
        continue;
      }
      await page.keyboard.press('Control+z');
      expect(await tree(page), `${name}, undone`).toEqual(BUILT);
    }

    // A multi-selection drags together, in one step.
    await topic(page, 'B').click();
    await topic(page, 'C').click({ modifiers: ['Control'] });
    await pressAndMove(page, topic(page, 'C'), await spotOf(topic(page, 'A1'), 'middle'));
    await page.mouse.up();
    expect(await tree(page)).toEqual(['R', '  A', '    A1', '      B', '      C']);
    await page.keyboard.press('Control+z');
    expect(await tree(page)).toEqual(BUILT);
    expect(errors).toEqual([]);
  });

  it.each<[string, (page: Page) => Promise<void>]>([
    ['Escape', (page) => page.keyboard.press('Escape')],
    ['a lost pointer capture', async (page) => {
      await page.$eval(MAP, (frame) => frame.dispatchEvent(new PointerEvent('lostpointercapture', { pointerId: 1, bubbles: true })));
    }],
  ])('%s ends a drag with no change', async (_name, interrupt) => {
    const page = await openBuilt();
    await pressAndMove(page, topic(page, 'C'), await spotOf(topic(page, 'A'), 'middle'));
    await interrupt(page);
    await page.mouse.up();
    expect(await page.locator('.map-topic--dragging, .map-drag-ghost').count()).toBe(0);
    expect(await tree(page)).toEqual(BUILT);
  });

  it('drops a branch on empty canvas as a manual offset that survives a reload; another structure keeps topics in place', async () => {
    const page = await openBuilt();
    const before = await box(topic(page, 'B'));
    await pressAndMove(page, topic(page, 'B'), { x: before.x + before.width / 2 + 160, y: before.y + before.height / 2 + 140 });
    await page.mouse.up();
    const after = await box(topic(page, 'B'));
    expect(after.x - before.x).toBeGreaterThan(120);
    expect(after.y - before.y).toBeGreaterThan(100);
    const root = await box(topic(page, 'R'));
    const relative = { x: after.x - root.x, y: after.y - root.y };

    await page.waitForSelector('.workspace[data-save-state="saved"]');
    await page.reload();
    await page.waitForSelector(`${MAP} [data-node-id]`);
    await page.waitForTimeout(300);
    const reRoot = await box(topic(page, 'R'));
    const reB = await box(topic(page, 'B'));
    expect(Math.abs(reB.x - reRoot.x - relative.x)).toBeLessThan(2);
    expect(Math.abs(reB.y - reRoot.y - relative.y)).toBeLessThan(2);

    await page.selectOption('[data-testid="structure-picker"]', 'orgchart/down');
    await page.waitForTimeout(300);
    const c = await box(topic(page, 'C'));
    await pressAndMove(page, topic(page, 'C'), { x: c.x + c.width / 2 + 30, y: c.y + c.height + 160 });
    await page.mouse.up();
    await page.waitForTimeout(100);
    expect(await box(topic(page, 'C'))).toEqual(c);
    expect(errors).toEqual([]);
  });

  it('selects by marquee, extends along siblings with Shift, and clears on empty canvas', async () => {
    const page = await openBuilt();
    const [a, a1, b] = [await box(topic(page, 'A')), await box(topic(page, 'A1')), await box(topic(page, 'B'))];
    const left = Math.min(a.x, b.x) - 12;
    const top = a.y - 10;
    await page.mouse.move(left, top);
    await page.mouse.down();
    await page.mouse.move(left + 20, top + 20, { steps: 2 });
    await page.mouse.move(a1.x + a1.width + 10, b.y + b.height + 4, { steps: 6 });
    await page.mouse.up();
    expect(await selectedTitles(page)).toEqual(['A', 'A1', 'B']);

    await topic(page, 'A').click();
    await topic(page, 'C').click({ modifiers: ['Shift'] });
    expect(await selectedTitles(page)).toEqual(['A', 'B', 'C']);
    await page.mouse.click(left, top);
    expect(await selectedTitles(page)).toEqual([]);
  });

  it('offers the commands that apply by right-click and by Shift+F10, and adds a boundary and a summary', async () => {
    const page = await openBuilt();
    await topic(page, 'A1').click({ button: 'right' });
    const menu = page.locator('[role="menu"][aria-label="上下文菜单"]');
    await menu.waitFor();
    expect(await menu.locator('[role="menuitem"]').allTextContents()).toContain('添加外框');
    await menu.locator('[data-command-id="group.addBoundary"]').click();
    await page.waitForSelector('.map-boundary');
    expect(await menu.count()).toBe(0);

    // By keyboard: the menu opens on the selection, arrows move, Enter runs, Escape closes.
    await topic(page, 'B').click();
    await page.keyboard.press('Shift+F10');
    await menu.waitFor();
    await page.keyboard.press('Escape');
    expect(await menu.count()).toBe(0);
    await page.keyboard.press('Shift+F10');
    for (let i = 0; i < 30; i++) {
      if ((await page.evaluate(() => document.activeElement?.getAttribute('data-command-id'))) === 'group.addSummary') break;
      await page.keyboard.press('ArrowDown');
    }
    await page.keyboard.press('Enter');
    await page.waitForSelector('.map-summary');

    // Its range grows by dragging its end handle onto the next sibling, in one undo step.
    const brace = () => page.getAttribute('.map-summary-brace', 'd');
    const overB = await brace();
    const end = await box(page.locator('.map-group-end--end'));
    const c = await spotOf(topic(page, 'C'), 'middle');
    await page.mouse.move(end.x + end.width / 2, end.y + end.height / 2);
    await page.mouse.down();
    await page.mouse.move(c.x, c.y, { steps: 5 });
    await page.mouse.up();
    await expect.poll(brace).not.toBe(overB);
    await page.keyboard.press('Control+z');
    await expect.poll(brace).toBe(overB);
    await page.locator('.map-summary').click();

    // The summary is selected; double-click names it, Delete removes it, undo brings it back.
    await page.locator('.map-summary').dblclick();
    await page.waitForSelector('.item-title-editor:focus');
    await typeLine(page, '小结');
    await expect(page.locator('.map-summary').textContent()).resolves.toBe('小结');
    await page.locator('.map-summary').click();
    await page.keyboard.press('Delete');
    expect(await page.locator('.map-summary').count()).toBe(0);
    await page.keyboard.press('Control+z');
    await expect(page.locator('.map-summary').textContent()).resolves.toBe('小结');
    expect(errors).toEqual([]);
  });

  it('finishes a link by clicking the target, selects the relation by click, relabels it by double-click and deletes it', async () => {
    const page = await openBuilt();
    await topic(page, 'A1').click();
    await page.keyboard.press('Control+Shift+L');
    await topic(page, 'C').click();
    await expect(page.locator('[role="status"]').textContent()).resolves.toBe('已建立关系');
    const hit = '.map-hit--relation';
    const mid = await midpointOf(page, hit);
    await page.mouse.click(mid.x, mid.y);
    expect(await page.locator('.map-relation.map-item--selected').count()).toBe(1);
    expect(await selectedTitles(page)).toEqual([]);
    await page.mouse.dblclick(mid.x, mid.y);
    await page.waitForSelector('.item-title-editor:focus');
    await typeLine(page, '因果');
    await expect(page.locator('.map-relation-label').textContent()).resolves.toBe('因果');

    // The curve's handles: dragged, nudged by arrow keys, and reset from the relation's menu.
    const curve = () => page.getAttribute('.map-relation', 'd');
    const routed = await curve();
    const handle = await box(page.locator('.map-handle--from'));
    await page.mouse.move(handle.x + 6, handle.y + 6);
    await page.mouse.down();
    await page.mouse.move(handle.x + 6, handle.y - 60, { steps: 5 });
    await page.mouse.up();
    await expect.poll(curve).not.toBe(routed);
    const dragged = await curve();
    await page.locator('.map-handle--to').focus();
    await page.keyboard.press('ArrowDown');
    await expect.poll(curve).not.toBe(dragged);
    expect(await page.locator('.map-relation.map-item--selected').count()).toBe(1);
    await page.locator('.map-relation-label').click({ button: 'right' });
    await page.locator('[role="menu"] [data-command-id="relation.resetCurve"]').click();
    await expect.poll(curve).toBe(routed);

    await page.locator('.map-relation-label').click();
    await page.keyboard.press('Delete');
    expect(await page.locator('.map-relation').count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it('selects the relations of a topic by keyboard and palette, steps through them with Tab and Shift+Tab, and goes back with Esc', async () => {
    const page = await openBuilt();
    for (const [from, to] of [
      ['A', 'B'],
      ['C', 'A'],
    ]) {
      await topic(page, from!).click();
      await page.keyboard.press('Control+Shift+L');
      await topic(page, to!).click();
      await expect(page.locator('[role="status"]').textContent()).resolves.toBe('已建立关系');
    }
    const ids = await page.$$eval('.map-relation', (els) => els.map((el) => el.getAttribute('data-relation-id')));
    expect(ids).toHaveLength(2);
    const selectedRelation = () => page.getAttribute('.map-relation.map-item--selected', 'data-relation-id');

    await topic(page, 'A').click();
    await page.keyboard.press('Alt+r');
    await expect.poll(selectedRelation).toBe(ids[0]);
    expect(await selectedTitles(page)).toEqual([]);
    // Round the ends both ways; no topic is made on the way.
    for (const [key, expected] of [
      ['Tab', ids[1]],
      ['Tab', ids[0]],
      ['Shift+Tab', ids[1]],
    ] as const) {
      await page.keyboard.press(key);
      await expect.poll(selectedRelation).toBe(expected);
    }
    await page.keyboard.press('Escape');
    await expect.poll(() => selectedTitles(page)).toEqual(['A']);
    expect(await page.locator('.map-relation.map-item--selected').count()).toBe(0);

    await page.keyboard.press('Control+k');
    await page.keyboard.type('选择节点的关系线');
    await page.keyboard.press('Enter');
    await expect.poll(selectedRelation).toBe(ids[0]);
    await page.keyboard.press('Escape');
    await expect.poll(() => selectedTitles(page)).toEqual(['A']);
    // On the topic itself Tab still makes a child.
    await page.keyboard.press('Tab');
    await page.waitForSelector('.title-editor:focus');
    await typeLine(page, 'A2');
    expect(await tree(page)).toEqual(['R', '  A', '    A1', '    A2', '  B', '  C']);
    expect(errors).toEqual([]);
  });

  it('moves the selection with the "移动到…" picker, searched by title', async () => {
    const page = await openBuilt();
    await topic(page, 'C').click();
    await page.keyboard.press('Control+k');
    await page.keyboard.type('移动到');
    await page.keyboard.press('Enter');
    const picker = page.locator('[role="dialog"][aria-label="移动到…"]');
    await picker.waitFor();
    await page.keyboard.type('A1');
    await page.keyboard.press('Enter');
    expect(await tree(page)).toEqual(['R', '  A', '    A1', '      C', '  B']);
  });
});
