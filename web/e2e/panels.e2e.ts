// The panels around the map in a real browser: topic style in the side panel (one step for a
// multi-selection, a reset, refused values), notes with their full preview, links drawn and opened,
// map styles, sheets, and find in document.
import type { BrowserContext, Locator, Page } from 'playwright-core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { appUrl, collectPageErrors, useChromium } from './harness';

let context: BrowserContext;
let errors: string[];

const browser = useChromium();
beforeEach(async () => {
  context = await browser().newContext();
});
afterEach(async () => {
  expect(errors).toEqual([]);
  await context.close();
});

const MAP = '[data-view="mindmap"]';
const ROOT = `${MAP} [data-node-id].map-topic--root`;

/** A new document whose root has the children `titles`, the last one selected. */
async function openWith(titles: readonly string[]): Promise<Page> {
  const page = await context.newPage();
  errors = collectPageErrors(page);
  await page.goto(appUrl('?doc=new'));
  await page.waitForSelector('.title-editor:focus');
  await page.keyboard.type('中心');
  await page.keyboard.press('Enter');
  for (const [i, title] of titles.entries()) {
    await page.keyboard.press(i === 0 ? 'Tab' : 'Enter');
    await page.keyboard.type(title);
    await page.keyboard.press('Enter');
  }
  await page.waitForFunction((n) => document.querySelectorAll('[data-view="mindmap"] [data-node-id]').length === n, titles.length + 1);
  return page;
}

function topic(page: Page, title: string) {
  return page.locator(`${MAP} [data-node-id]`, { hasText: title });
}

async function menu(page: Page, menuLabel: string, item: string): Promise<void> {
  await page.getByRole('menuitem', { name: menuLabel, exact: true }).click();
  await page.getByRole('menu', { name: menuLabel }).getByRole('menuitem', { name: item }).click();
}

function background(page: Page, title: string): Promise<string> {
  return topic(page, title).evaluate((el) => getComputedStyle(el).backgroundColor);
}

describe('topic properties', () => {
  it('restyles two selected topics in one undo step, resets to the theme, and refuses a bad colour in the field', async () => {
    const page = await openWith(['甲', '乙']);
    await topic(page, '甲').click();
    await topic(page, '乙').click({ modifiers: ['Control'] });
    // Selected topics draw the theme's selected surface unless they have a fill of their own.
    const themeFill = await background(page, '甲');
    await menu(page, '节点', '节点属性');
    const fill = page.getByRole('textbox', { name: '填充色', exact: true });
    await fill.fill('#ff0000');
    await fill.press('Enter');
    const frame = page.getByRole('textbox', { name: '边框与文字颜色', exact: true });
    await frame.fill('#0000ff');
    await frame.press('Enter');
    for (const title of ['甲', '乙']) {
      expect(await background(page, title)).toBe('rgb(255, 0, 0)');
      expect(await topic(page, title).evaluate((el) => getComputedStyle(el).borderTopColor)).toBe('rgb(0, 0, 255)');
    }
    // One step undoes the frame colour of both, the next the fill of both.
    await menu(page, '文档', '撤销');
    expect(await topic(page, '乙').evaluate((el) => getComputedStyle(el).borderTopColor)).not.toBe('rgb(0, 0, 255)');
    expect(await background(page, '甲')).toBe('rgb(255, 0, 0)');
    await menu(page, '文档', '撤销');
    expect([await background(page, '甲'), await background(page, '乙')]).toEqual([themeFill, themeFill]);

    await menu(page, '文档', '重做');
    expect(await background(page, '乙')).toBe('rgb(255, 0, 0)');
    await page.getByRole('button', { name: '填充色恢复为主题值' }).click();
    expect([await background(page, '甲'), await background(page, '乙')]).toEqual([themeFill, themeFill]);

    await fill.fill('#12');
    await fill.press('Enter');
    await page.getByRole('alert').filter({ hasText: 'backgroundColor' }).waitFor();
    expect(await background(page, '甲')).toBe(themeFill);
  });

  it('adds a link that the topic marks and opens in a new browsing context; a refused scheme is never written', async () => {
    const page = await openWith(['资料']);
    const opened: string[] = [];
    await context.route('https://example.com/**', (route) => {
      opened.push(route.request().url());
      return route.fulfill({ status: 200, contentType: 'text/html', body: '<p>ok</p>' });
    });
    await topic(page, '资料').click();
    await menu(page, '节点', '节点属性');
    const address = page.getByRole('textbox', { name: '新链接地址' });
    await address.fill('javascript:alert(1)');
    await address.press('Enter');
    await page.getByRole('alert').filter({ hasText: '只能添加 http、https 或 mailto 链接' }).waitFor();
    expect(await page.locator('.map-topic-link').count()).toBe(0);

    await address.fill('example.com/docs');
    await address.press('Enter');
    const mark = topic(page, '资料').locator('.map-topic-link');
    await mark.waitFor();
    expect(await mark.getAttribute('aria-label')).toBe('打开链接：https://example.com/docs');
    const popup = context.waitForEvent('page');
    await mark.click();
    await (await popup).waitForLoadState();
    expect(opened).toEqual(['https://example.com/docs']);
  });
});

describe('pictures', () => {
  it('attaches an image dropped on a topic, removes it from the panel and inserts one from a file', async () => {
    const page = await openWith(['配图']);
    const picture = topic(page, '配图').locator('img.map-topic-image');
    await topic(page, '配图').evaluate(async (el) => {
      const canvas = document.createElement('canvas');
      canvas.width = 5;
      canvas.height = 3;
      const blob = await new Promise<Blob>((resolve) => canvas.toBlob((b) => resolve(b!), 'image/png'));
      const data = new DataTransfer();
      data.items.add(new File([blob], 'drop.png', { type: 'image/png' }));
      el.dispatchEvent(new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true }));
      el.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await picture.waitFor();
    // The drop attached a picture; it did not start an import.
    expect(await page.locator('[role="dialog"]').count()).toBe(0);

    await topic(page, '配图').click();
    await menu(page, '节点', '节点属性');
    await page.getByRole('button', { name: '移除 drop.png' }).click();
    await picture.waitFor({ state: 'detached' });

    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
    await page.locator('.picture-add input[type="file"]').setInputFiles({ name: 'pick.png', mimeType: 'image/png', buffer: png });
    await picture.waitFor();
    await page.getByRole('button', { name: '移除 pick.png' }).waitFor();
  });

  it('moves the pictures, or one of them, by the offsets typed in the panel, one undo step each, and puts them back', async () => {
    const page = await openWith(['配图']);
    const picture = topic(page, '配图').locator('img.map-topic-image');
    await topic(page, '配图').click();
    await menu(page, '节点', '节点属性');
    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
    await page.locator('.picture-add input[type="file"]').setInputFiles({ name: 'pick.png', mimeType: 'image/png', buffer: png });
    await picture.waitFor();
    // Where the picture is drawn inside its topic, in canvas units whatever the zoom.
    const place = () =>
      picture.evaluate((img) => {
        const box = img.closest('.map-topic') as HTMLElement;
        const scale = box.getBoundingClientRect().width / box.offsetWidth;
        const a = img.getBoundingClientRect();
        const b = box.getBoundingClientRect();
        return [Math.round((a.left - b.left) / scale), Math.round((a.top - b.top) / scale)];
      });
    const [x0, y0] = await place();
    for (const [field, value] of [
      ['图片水平偏移', '60'],
      ['图片垂直偏移', '-30'],
    ] as const) {
      const input = page.getByRole('spinbutton', { name: field });
      await input.fill(value);
      await input.press('Enter');
    }
    await page.waitForFunction(() => document.querySelector<HTMLElement>('img.map-topic-image')?.style.transform === 'translate(60px, -30px)');
    expect(await place()).toEqual([x0! + 60, y0! - 30]);
    // A value outside the rules is refused in the field and never written.
    const across = page.getByRole('spinbutton', { name: '图片水平偏移' });
    await across.fill('2001');
    await across.press('Enter');
    await page.getByRole('alert').filter({ hasText: '图片位置或大小无效' }).waitFor();
    expect(await place()).toEqual([x0! + 60, y0! - 30]);

    await menu(page, '文档', '撤销');
    await page.waitForFunction(() => document.querySelector<HTMLElement>('img.map-topic-image')?.style.transform === 'translate(60px, 0px)');
    expect(await place()).toEqual([x0! + 60, y0!]);
    await menu(page, '文档', '重做');
    await page.getByRole('button', { name: '图片回到原位' }).click();
    await page.waitForFunction(() => document.querySelector<HTMLElement>('img.map-topic-image')?.style.transform === '');
    expect(await place()).toEqual([x0, y0]);

    // With two pictures, one of them can be moved on its own.
    await page.locator('.picture-add input[type="file"]').setInputFiles({ name: 'second.png', mimeType: 'image/png', buffer: Buffer.from(png.toString('latin1') + '\n', 'latin1') });
    await page.getByRole('button', { name: '移除 second.png' }).waitFor();
    await page.getByRole('combobox', { name: '偏移作用于' }).selectOption({ label: 'second.png' });
    const across2 = page.getByRole('spinbutton', { name: '图片水平偏移' });
    await across2.fill('20');
    await across2.press('Enter');
    await page.waitForFunction(() => [...document.querySelectorAll<HTMLElement>('img.map-topic-image')].map((img) => img.style.transform).join('|') === '|translate(20px, 0px)');
  });
});

describe('notes', () => {
  it('writes a note with a task, a formula and a link; ticking the task in the preview changes its source line', async () => {
    const page = await openWith(['待办']);
    await page.keyboard.press('Shift+Enter');
    const source = page.getByRole('textbox', { name: '备注内容' });
    await source.waitFor();
    expect(await source.evaluate((el) => el === document.activeElement)).toBe(true);
    await page.getByRole('button', { name: '暂无备注，点击此处或切换到「编辑」撰写…' }).waitFor();
    await page.keyboard.type('- [ ] 买菜\n\n公式 $x^2$ 和 [说明](https://example.com/a)');
    const preview = page.getByLabel('备注预览');
    await preview.locator('.katex').waitFor();
    expect(await preview.locator('a.nodera-link').getAttribute('href')).toBe('https://example.com/a');
    // The map shows the note's summary once typing pauses.
    await topic(page, '待办').locator('.map-topic-note').waitFor();

    await preview.getByRole('checkbox', { name: '待办事项：买菜' }).check();
    await page.waitForFunction(() => (document.querySelector('.note-panel-source') as HTMLTextAreaElement).value.startsWith('- [x] 买菜\n'));
    // The tick is one undo step of its own; the typing before it another.
    await page.locator(ROOT).click();
    await page.keyboard.press('Control+z');
    await topic(page, '待办').click();
    await page.keyboard.press('Shift+Enter');
    expect(await source.inputValue()).toMatch(/^- \[ \] 买菜\n/);
  });

  it('opens the note from its preview on the map', async () => {
    const page = await openWith(['甲', '乙']);
    await page.keyboard.press('Shift+Enter');
    await page.waitForSelector('.note-panel-source:focus');
    await page.keyboard.type('乙的备注');
    await page.locator(ROOT).click();
    await page.getByRole('button', { name: '关闭边栏' }).click();
    await topic(page, '乙').locator('.map-topic-note').click();
    expect(await page.getByRole('textbox', { name: '备注内容' }).inputValue()).toBe('乙的备注');
  });
});

/** The colour drawn just inside the left edge of the centre topic in a style card's picture. */
async function previewRootColour(card: Locator): Promise<string> {
  const picture = card.locator('img.map-style-preview');
  await picture.waitFor();
  return picture.evaluate(async (img: HTMLImageElement) => {
    await img.decode();
    const svg = new DOMParser().parseFromString(await (await fetch(img.src)).text(), 'image/svg+xml');
    const title = [...svg.querySelectorAll('title')].find((t) => t.textContent === '中心主题')!;
    const rect = title.nextElementSibling!;
    const at = (name: string) => Number(rect.getAttribute(name));
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const g = canvas.getContext('2d')!;
    g.drawImage(img, 0, 0);
    const [r, gr, b] = g.getImageData(Math.round(at('x') + 8), Math.round(at('y') + at('height') / 2), 1, 1).data;
    return `rgb(${r}, ${gr}, ${b})`;
  });
}

describe('map style', () => {
  it.each([
    ['moss-paper', 'rgb(227, 236, 223)'],
    ['lecture', 'rgb(22, 53, 40)'],
    ['blueprint', 'rgb(215, 235, 248)'],
  ])('applying %s colours the root as the preset says, and marks the card', async (presetId, rootFill) => {
    const page = await openWith([]);
    await menu(page, '视图', '图面样式');
    const card = page.locator(`.map-style-card[data-preset-id="${presetId}"]`);
    // The card's picture is the sample map drawn in the style: its centre topic has the root's fill.
    expect(await previewRootColour(card)).toBe(rootFill);
    await card.click();
    await page.waitForFunction(
      ([selector, colour]) => getComputedStyle(document.querySelector(selector!)!).backgroundColor === colour,
      [ROOT, rootFill] as const,
    );
    expect(await card.getAttribute('aria-checked')).toBe('true');
    // One undo step takes the style back.
    await page.locator(ROOT).click();
    await page.keyboard.press('Control+z');
    expect(await card.getAttribute('aria-checked')).toBe('false');
  });
});

describe('sheets', () => {
  it('creates, renames, copies and deletes sheets from the tabs and from the sheet list by keyboard, never the last', async () => {
    const page = await openWith(['甲']);
    page.on('dialog', (dialog) => void dialog.accept());
    const first = await page.locator('.workspace-tab').first().textContent();
    await page.getByRole('button', { name: '新建图页' }).click();
    const tabs = page.getByRole('tablist', { name: '图页' }).getByRole('tab');
    await page.waitForFunction(() => document.querySelectorAll('.workspace-tab').length === 2);
    expect(await tabs.nth(1).getAttribute('aria-selected')).toBe('true');
    expect(await page.locator(ROOT).textContent()).toBe('新图页');

    await tabs.nth(1).dblclick();
    const name = page.getByRole('textbox', { name: '图页名称' });
    await name.fill('第二页');
    await name.press('Enter');
    await page.getByRole('tab', { name: '第二页' }).waitFor();

    // The palette reaches a new sheet by keyboard.
    await page.locator(ROOT).click();
    await page.keyboard.press('Control+k');
    await page.keyboard.type('新建图页');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelectorAll('.workspace-tab').length === 3);

    // The sheet list: F2 renames the current sheet, Up and Delete remove the one before it.
    await page.keyboard.press('Control+k');
    await page.keyboard.type('管理图页');
    await page.keyboard.press('Enter');
    await page.getByRole('listbox', { name: '图页' }).waitFor();
    await page.keyboard.press('F2');
    await page.waitForSelector('.sheet-list-rename:focus');
    await page.keyboard.press('Control+a');
    await page.keyboard.type('第三页');
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowUp');
    // Delete asks first (accepted above); the list closes only once the sheet is gone.
    await page.keyboard.press('Delete');
    await page.waitForFunction(() => document.querySelectorAll('.workspace-tab').length === 2);
    await page.keyboard.press('Escape');
    expect(await tabs.allTextContents()).toEqual([first, '第三页']);

    await page.getByRole('button', { name: '删除图页 第三页' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.workspace-tab').length === 1);
    expect(await page.getByRole('button', { name: /^删除图页/ }).count()).toBe(0);

    // A copy of the last sheet holds its topics and is shown.
    await page.getByRole('button', { name: `复制图页 ${first}` }).click();
    await page.getByRole('tab', { name: `${first} 副本` }).waitFor();
    expect(await page.locator(`${MAP} [data-node-id]`).allTextContents()).toEqual(['中心', '甲']);
  });
});

describe('interface language', () => {
  it('names the map styles and the structures in English when English is chosen', async () => {
    const page = await openWith(['甲']);
    await page.evaluate(() => localStorage.setItem('nodera.ui-prefs.v1', JSON.stringify({ theme: 'system', motion: 'system', language: 'en' })));
    await page.reload();
    await page.waitForSelector(ROOT);
    expect(await page.getByTestId('structure-picker').locator('optgroup').first().getAttribute('label')).toMatch(/^[A-Za-z ]+$/);
    expect(await page.getByTestId('structure-picker').locator('option', { hasText: 'Logic Chart' }).count()).toBeGreaterThan(0);
    await menu(page, '视图', '图面样式');
    await page.getByRole('radiogroup', { name: 'Styles' }).getByRole('radio', { name: 'No style' }).waitFor();
    expect(errors).toEqual([]);
  });
});

describe('sheet order', () => {
  it('moves a sheet by dragging its tab and by keyboard, each one undo step, and keeps the order after a reload', async () => {
    const page = await openWith(['甲']);
    const tabs = page.getByRole('tablist', { name: '图页' }).getByRole('tab');
    const first = (await tabs.first().textContent())!;
    for (const name of ['乙页', '丙页']) {
      await page.getByRole('button', { name: '新建图页' }).click();
      await tabs.last().dblclick();
      const field = page.getByRole('textbox', { name: '图页名称' });
      await field.fill(name);
      await field.press('Enter');
      await page.getByRole('tab', { name }).waitFor();
    }
    const order = () => tabs.allTextContents();

    // Dropped on the left half of the first tab: it goes in front.
    await page.getByRole('tab', { name: '丙页' }).dragTo(tabs.first(), { targetPosition: { x: 3, y: 5 } });
    await expect.poll(order).toEqual(['丙页', first, '乙页']);
    await page.getByRole('tab', { name: '乙页' }).focus();
    await page.keyboard.press('Alt+Shift+ArrowLeft');
    await expect.poll(order).toEqual(['丙页', '乙页', first]);

    await page.locator(ROOT).click();
    await page.keyboard.press('Control+z');
    await expect.poll(order).toEqual(['丙页', first, '乙页']);
    await page.waitForSelector('.workspace[data-save-state="saved"]');
    await page.reload();
    await page.waitForSelector(ROOT);
    await expect.poll(order).toEqual(['丙页', first, '乙页']);
    expect(errors).toEqual([]);
  });
});

describe('find in document', () => {
  it('finds a Chinese substring in titles and notes, steps through the matches and closes with Escape', async () => {
    const page = await openWith(['春季计划', '预算', '夏季计划']);
    await topic(page, '预算').click();
    await page.keyboard.press('Shift+Enter');
    await page.waitForSelector('.note-panel-source:focus');
    await page.keyboard.type('按计划拨款');
    await page.locator(ROOT).click();
    await page.keyboard.press('Control+f');
    const field = page.getByRole('searchbox', { name: '在文档中查找' });
    await field.waitFor();
    await page.keyboard.type('计划');
    const count = page.locator('.find-bar-count');
    await page.waitForFunction(() => document.querySelector('.find-bar-count')?.textContent === '1 / 3');
    expect(await page.locator(`${MAP} .map-topic--found`).count()).toBe(3);
    const current = () => page.locator(`${MAP} .map-topic--found-current`).textContent();
    // The mark moves with the next frame after the count.
    await expect.poll(current).toContain('春季计划');
    await field.press('Enter');
    expect(await count.textContent()).toBe('2 / 3');
    await expect.poll(current).toContain('预算');
    await field.press('Enter');
    await expect.poll(current).toContain('夏季计划');
    await field.press('Shift+Enter');
    await expect.poll(current).toContain('预算');
    await field.press('Escape');
    expect(await page.locator('.find-bar').count()).toBe(0);
    expect(await page.locator(`${MAP} .map-topic--found`).count()).toBe(0);
    await page.waitForFunction(() => document.activeElement?.closest('[data-view="mindmap"]') !== null);
  });
});
