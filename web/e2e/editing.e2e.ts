import type { BrowserContext, Page } from 'playwright-core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { appUrl, collectPageErrors, outlineText, useChromium } from './harness';

let context: BrowserContext;
let errors: string[];

const browser = useChromium();
beforeEach(async () => {
  context = await browser().newContext();
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
});
afterEach(async () => {
  await context.close();
});

async function openNew(): Promise<Page> {
  const page = await context.newPage();
  errors = collectPageErrors(page);
  await page.goto(appUrl('?doc=new'));
  await page.waitForSelector('[data-view="mindmap"] [data-node-id]');
  // A new document opens with the root's title in the editor; these tests start from the map.
  await page.waitForSelector('.title-editor:focus');
  await page.keyboard.press('Escape');
  return page;
}

async function selectRoot(page: Page): Promise<void> {
  const root = page.locator('[data-view="mindmap"] [data-node-id]').first();
  await root.click();
}

async function type(page: Page, text: string): Promise<void> {
  await page.keyboard.type(text);
}

/** What the map draws for each topic: box, classes, text and collapse button, by topic id. */
async function drawnTopics(page: Page): Promise<Record<string, string>> {
  return page.$$eval('[data-view="mindmap"] [data-node-id], [data-view="mindmap"] .map-collapse', (els) => {
    const out: Record<string, string> = {};
    for (const el of els as HTMLElement[]) {
      const id = el.getAttribute('data-node-id') ?? `button ${el.getAttribute('data-collapse-for')}`;
      const s = el.style;
      out[id] = [s.left, s.top, s.width, s.height, s.borderRadius, el.className, el.getAttribute('aria-expanded'), el.textContent].join(' | ');
    }
    return out;
  });
}

/** The map drawn afresh: switching to the outline and back builds a new canvas. */
async function redrawnTopics(page: Page): Promise<Record<string, string>> {
  await page.keyboard.press('Control+\\');
  await page.waitForSelector('[data-view="outline"]');
  await page.keyboard.press('Control+\\');
  await page.waitForSelector('[data-view="mindmap"] [data-node-id]');
  return drawnTopics(page);
}

describe('editing by keyboard', () => {
  it('builds a map with Enter, Tab, typing, Shift+Tab, arrows and Delete, then undoes to the empty map and redoes', async () => {
    const page = await openNew();
    await selectRoot(page);
    await page.keyboard.press('F2');
    await type(page, '计划');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    await type(page, '甲');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await type(page, '乙');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    await type(page, '乙一');
    await page.keyboard.press('Enter');
    // In the outline: Enter makes a sibling, Shift+Tab outdents, Tab indents.
    await page.keyboard.press('Control+\\');
    await page.waitForSelector('[data-view="outline"]');
    await page.keyboard.press('Enter');
    await type(page, '乙二');
    await page.keyboard.press('Enter');
    await type(page, '丙');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Escape');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    await type(page, '多余');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Delete');
    expect(await outlineText(page)).toEqual(['计划', '  甲', '  乙', '    乙一', '    乙二', '  丙']);
    expect(await page.title()).toContain('计划');

    const steps: string[][] = [];
    for (;;) {
      await page.keyboard.press('Control+z');
      const now = await outlineText(page);
      if (steps.length > 0 && JSON.stringify(now) === JSON.stringify(steps[steps.length - 1])) break;
      steps.push(now);
      if (steps.length > 40) break;
    }
    expect(steps[steps.length - 1]).toEqual(['无标题']);
    await expect(page.locator('[role="status"]').textContent()).resolves.toBe('没有可撤销的操作');
    for (let i = 0; i < steps.length; i += 1) await page.keyboard.press('Control+Shift+Z');
    expect(await outlineText(page)).toEqual(['计划', '  甲', '  乙', '    乙一', '    乙二', '  丙']);
    expect(errors).toEqual([]);
  });

  it('after each edit draws the map as a fresh drawing would, keeping and moving the boxes it can', async () => {
    const page = await openNew();
    await selectRoot(page);
    const edits: [string, () => Promise<void>][] = [
      ['children', async () => {
        await page.keyboard.press('Tab');
        await type(page, '甲');
        await page.keyboard.press('Enter');
        await page.keyboard.press('Enter');
        await type(page, '乙');
        await page.keyboard.press('Enter');
        await page.keyboard.press('Tab');
        await type(page, '乙一');
        await page.keyboard.press('Enter');
      }],
      // A new first-level topic moves the others.
      ['another child of the root', async () => {
        await selectRoot(page);
        await page.keyboard.press('Tab');
        await type(page, '丙');
        await page.keyboard.press('Enter');
      }],
      ['a longer title', async () => {
        await page.keyboard.press('F2');
        await type(page, '加长的标题文字');
        await page.keyboard.press('Enter');
      }],
      ['a collapsed branch', async () => {
        const id = await page.locator('[data-view="mindmap"] [data-node-id]').filter({ hasText: /^乙$/ }).getAttribute('data-node-id');
        await page.locator(`[data-view="mindmap"] [data-collapse-for="${id}"]`).click();
      }],
      ['a deletion', async () => {
        await page.locator('[data-view="mindmap"] [data-node-id]').filter({ hasText: '甲' }).click();
        await page.keyboard.press('Delete');
      }],
    ];
    for (const [name, edit] of edits) {
      await edit();
      const drawn = await drawnTopics(page);
      expect(drawn, name).toEqual(await redrawnTopics(page));
    }
    expect(Object.values(await drawnTopics(page)).some((d) => d.includes('map-collapse--collapsed'))).toBe(true);
    expect(errors).toEqual([]);
  });

  it('ignores keys that belong to an input-method composition', async () => {
    const page = await openNew();
    await selectRoot(page);
    const cdp = await context.newCDPSession(page);
    // What a Chinese input method sends while the user picks a word: key code 229.
    for (const type of ['rawKeyDown', 'keyUp'] as const) {
      await cdp.send('Input.dispatchKeyEvent', { type, key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229 });
    }
    for (const type of ['rawKeyDown', 'keyUp'] as const) {
      await cdp.send('Input.dispatchKeyEvent', { type, key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229 });
    }
    await page.keyboard.press('F2');
    await cdp.send('Input.imeSetComposition', { text: 'zhong', selectionStart: 5, selectionEnd: 5 });
    await page.keyboard.press('Enter').catch(() => undefined);
    await cdp.send('Input.insertText', { text: '中' });
    await page.keyboard.press('Enter');
    expect(await page.locator('[data-view="mindmap"] [data-node-id]').count()).toBe(1);
    await expect(page.locator('[data-view="mindmap"] [data-node-id]').first().textContent()).resolves.toContain('中');
    expect(errors).toEqual([]);
  });

  it('runs a command from the palette by its name', async () => {
    const page = await openNew();
    await selectRoot(page);
    await page.keyboard.press('Control+k');
    await page.waitForSelector('[role="dialog"][aria-label="命令面板"]');
    await type(page, '新建子节点');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.title-editor:focus');
    await type(page, '子');
    await page.keyboard.press('Enter');
    expect(await page.locator('[data-view="mindmap"] [data-node-id]').count()).toBe(2);
    await page.keyboard.press('Control+Shift+?');
    await page.waitForSelector('[role="dialog"][aria-label="快捷键速查"]');
    await expect(page.locator('.shortcut-sheet').textContent()).resolves.toContain('Ctrl+Shift+/');
    expect(errors).toEqual([]);
  });

  it('copies a branch from one document and pastes it into another', async () => {
    const first = await openNew();
    await selectRoot(first);
    await first.keyboard.press('Tab');
    await type(first, '分支');
    await first.keyboard.press('Tab');
    await type(first, '叶');
    await first.keyboard.press('Enter');
    await first.keyboard.press('ArrowLeft');
    await first.keyboard.press('Control+c');
    await expect(first.locator('[role="status"]')).toBeDefined();
    await first.waitForFunction(() => document.querySelector('[role="status"]')?.textContent === '已复制 1 个分支');

    const second = await openNew();
    await selectRoot(second);
    await second.keyboard.press('Control+v');
    await second.waitForFunction(() => document.querySelector('[role="status"]')?.textContent === '已粘贴完整分支，可一次撤销');
    await second.keyboard.press('Control+\\');
    await second.waitForSelector('[data-view="outline"]');
    expect(await outlineText(second)).toEqual(['无标题', '  分支', '    叶']);
    expect(errors).toEqual([]);
  });

  it('moves, collapses, extends the selection and focuses branches in the outline', async () => {
    const page = await openNew();
    await selectRoot(page);
    await page.keyboard.press('Control+\\');
    await page.waitForSelector('[data-view="outline"]');
    await page.keyboard.press('F2');
    await type(page, '根');
    await page.keyboard.press('Escape');
    // Mod+Enter makes a child in both views; Enter while editing in the outline makes a sibling.
    await page.keyboard.press('Control+Enter');
    await type(page, 'A');
    await page.keyboard.press('Enter');
    await type(page, 'A1');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await type(page, 'A2');
    // Out to the root's children, then back in as the last child of A.
    await page.keyboard.press('Shift+Tab');
    expect(await outlineText(page)).toEqual(['根', '  A', '    A1', '  A2']);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Escape');
    expect(await outlineText(page)).toEqual(['根', '  A', '    A1', '    A2']);
    const selected = () => page.$$eval('[data-view="outline"] [aria-selected="true"]', (rows) => rows.map((r) => r.textContent!.replace(/[▸▾]/g, '').trim()));
    expect(await selected()).toEqual(['A2']);
    await page.keyboard.press('Home');
    expect(await selected()).toEqual(['根']);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowLeft');
    expect(await outlineText(page)).toEqual(['根', '  A']);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    expect(await selected()).toEqual(['A1']);
    await page.keyboard.press('Shift+ArrowDown');
    expect(await selected()).toEqual(['A1', 'A2']);
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowLeft');
    expect(await selected()).toEqual(['A']);
    await page.keyboard.press('Control+.');
    expect(await outlineText(page)).toEqual(['A', '  A1', '  A2']);
    await expect(page.locator('nav[aria-label="聚焦路径"]').textContent()).resolves.toBe('根A');
    await page.keyboard.press('Enter');
    await expect(page.locator('[role="status"]').textContent()).resolves.toBe('聚焦范围的根不能新建同级节点，可用 Ctrl+Enter 新建子节点');
    await page.keyboard.press('Control+Shift+Period');
    expect(await outlineText(page)).toEqual(['根', '  A', '    A1', '    A2']);
    expect(errors).toEqual([]);
  });

  it('under the standard preset Tab leaves the editor and creates nothing', async () => {
    const page = await context.newPage();
    errors = collectPageErrors(page);
    await page.addInitScript(() => localStorage.setItem('nodera.keymap.v1', JSON.stringify({ preset: 'standard-tab' })));
    await page.goto(appUrl('?doc=new'));
    await page.waitForSelector('.title-editor:focus');
    await page.keyboard.press('Escape');
    await selectRoot(page);
    await page.keyboard.press('Tab');
    expect(await page.locator('[data-view="mindmap"] [data-node-id]').count()).toBe(1);
    expect(await page.evaluate(() => !!document.activeElement && !document.querySelector('.editing-body')!.contains(document.activeElement))).toBe(true);
    // Mod+Enter still makes a child.
    await selectRoot(page);
    await page.keyboard.press('Control+Enter');
    await page.waitForSelector('.title-editor:focus');
    expect(await page.locator('[data-view="mindmap"] [data-node-id]').count()).toBe(2);
    expect(errors).toEqual([]);
  });
});

