// Titles and notes as the user sees them in Chromium: links, pictures, formulas, tables, tasks.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { collectPageErrors, launchChromium, serveFixturePage, type ServedFixture } from './harness';

type View = { compact?: boolean; editable?: boolean; readOnly?: boolean; hostOpensLinks?: boolean };

let browser: Browser;
let served: ServedFixture | undefined;
let pageUrl: string;
let page: Page;
let errors: string[];

beforeAll(async () => {
  served = await serveFixturePage('richtext.html');
  pageUrl = served.url;
  browser = await launchChromium();
}, 180_000);

afterAll(async () => {
  await browser?.close();
  await served?.close();
});

beforeEach(async () => {
  page = await browser.newPage();
  errors = collectPageErrors(page);
  await page.goto(pageUrl);
  await page.waitForFunction(() => 'probe' in window);
});

function show(kind: 'title' | 'note', text: string, view: View = {}, format: 'plain' | 'markdown' = 'markdown'): Promise<void> {
  return page.evaluate(([k, t, f, v]) => (window as unknown as { probe: { show: (...a: unknown[]) => void } }).probe.show(k, t, f, v), [kind, text, format, view] as const);
}

function probe<T>(key: 'changes' | 'opened' | 'topicClicks' | 'editRequests'): Promise<T> {
  return page.evaluate((k) => (window as unknown as { probe: Record<string, unknown> }).probe[k], key) as Promise<T>;
}

describe('links', () => {
  it('a link with a script scheme shows only its label', async () => {
    await show('title', 'before [run me](javascript:alert(1)) after');
    await expect(page.locator('#root a').count()).resolves.toBe(0);
    await expect(page.locator('#root').innerText()).resolves.toBe('before run me after');
    await show('note', '[x](JaVaScRiPt:alert(1)) ![p](data:image/png;base64,AAAA)');
    await expect(page.locator('#root a, #root img').count()).resolves.toBe(0);
    await expect(page.locator('#root').innerText()).resolves.toBe('x p');
    expect(errors).toEqual([]);
  });

  it('opens outside the application without selecting the topic', async () => {
    await show('title', 'see [site](example.com/docs)', { hostOpensLinks: true });
    const link = page.locator('#root a');
    await expect(link.getAttribute('href')).resolves.toBe('https://example.com/docs');
    await expect(link.getAttribute('rel')).resolves.toBe('noopener noreferrer');
    await expect(link.getAttribute('referrerpolicy')).resolves.toBe('no-referrer');
    await link.click();
    expect(await probe<string[]>('opened')).toEqual(['https://example.com/docs']);
    expect(await probe<number>('topicClicks')).toBe(0);
    await page.locator('#root').click({ position: { x: 2, y: 2 } });
    expect(await probe<number>('topicClicks')).toBe(1);
  });

  it('without a host, a click opens a new context and the page stays', async () => {
    await show('title', 'https://example.com/x');
    const popup = page.waitForEvent('popup');
    await page.locator('#root a').click();
    await popup; // a separate browsing context; this machine has no network, so its content is not checked
    expect(page.url()).toMatch(/richtext\.html$/);
  });

  it('read-only previews show links as plain styled text', async () => {
    await show('note', '[site](https://example.com)', { readOnly: true });
    await expect(page.locator('#root a').count()).resolves.toBe(0);
    await expect(page.locator('#root span.nodera-link').innerText()).resolves.toBe('site');
  });
});

describe('notes', () => {
  it('a task checkbox toggles the right source line', async () => {
    const note = '# 今日\r\n\r\n- [ ] 第一项\r\n  - [x] 子项\r\n> 1. [ ] 引用里的\r\n- [ ]';
    await show('note', note, { editable: true });
    const boxes = page.locator('#root input[type=checkbox]');
    await expect(boxes.count()).resolves.toBe(4);
    const labels = await boxes.evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));
    expect(labels).toEqual(['待办事项：第一项', '待办事项：子项', '待办事项：引用里的', '待办事项：第 6 行']);
    await boxes.nth(1).click();
    await boxes.nth(2).click();
    expect(await probe<string[]>('changes')).toEqual([
      '# 今日\r\n\r\n- [ ] 第一项\r\n  - [ ] 子项\r\n> 1. [ ] 引用里的\r\n- [ ]',
      '# 今日\r\n\r\n- [ ] 第一项\r\n  - [x] 子项\r\n> 1. [x] 引用里的\r\n- [ ]',
    ]);
  });

  it('task boxes cannot be toggled outside an editable view', async () => {
    await show('note', '- [ ] a', { readOnly: true });
    await expect(page.locator('#root input').isDisabled()).resolves.toBe(true);
  });

  it('shows formulas, tables, ordered starts and pictures as described', async () => {
    await show('note', ['3. three', '4. four', '', '$$', '\\frac{a}{b}', '$$', '', '| a | b |', '|:-:|--:|', '| 1 | 2 |', '', '![](https://example.com/p.png) $x^2$ $\\frac{$'].join('\n'));
    await expect(page.locator('#root ol').getAttribute('start')).resolves.toBe('3');
    const block = page.locator('#root .nodera-math-block');
    await expect(block.getAttribute('aria-label')).resolves.toBe('数学公式：\\frac{a}{b}');
    await expect(block.getAttribute('tabindex')).resolves.toBe('0');
    await expect(block.locator('.katex-display math').count()).resolves.toBe(1);
    const region = page.locator('#root [role=region]');
    await expect(region.getAttribute('aria-label')).resolves.toBe('表格内容');
    await expect(region.getAttribute('tabindex')).resolves.toBe('0');
    const aligns = await page.locator('#root th').evaluateAll((els) => els.map((e) => getComputedStyle(e).textAlign));
    expect(aligns).toEqual(['center', 'right']);
    const img = page.locator('#root img');
    await expect(img.getAttribute('alt')).resolves.toBe('图片');
    await expect(img.getAttribute('loading')).resolves.toBe('lazy');
    await expect(img.getAttribute('referrerpolicy')).resolves.toBe('no-referrer');
    // A formula KaTeX cannot read is shown with its error rather than dropped.
    await expect(page.locator('#root .nodera-math-inline .katex').count()).resolves.toBe(1);
    await expect(page.locator('#root .nodera-math-inline .katex-error').innerText()).resolves.toContain('\\frac{');
  });

  it('a compact view keeps display formulas in the line', async () => {
    await show('title', 'a $$x$$ b', { compact: true });
    await expect(page.locator('#root .nodera-math-block').count()).resolves.toBe(0);
    await expect(page.locator('#root .nodera-math-inline .katex').count()).resolves.toBe(1);
  });

  it('an empty note offers to start writing only where it can be edited', async () => {
    await show('note', ' \r\n ', { editable: true });
    await page.getByRole('button', { name: '暂无备注，点击此处或切换到「编辑」撰写…' }).click();
    expect(await probe<number>('editRequests')).toBe(1);
    await show('note', '\n', { readOnly: true });
    await expect(page.locator('#root').innerText()).resolves.toBe('暂无备注内容。');
  });

  it('a plain note is shown as its text and a double-click starts editing', async () => {
    await show('note', '<b>not bold</b>\n**not markdown**', { editable: true }, 'plain');
    await expect(page.locator('#root b, #root strong').count()).resolves.toBe(0);
    await expect(page.locator('#root').innerText()).resolves.toBe('<b>not bold</b>\n**not markdown**');
    await page.locator('#root .nodera-note').dblclick();
    expect(await probe<number>('editRequests')).toBe(1);
  });

  it('markup in user text never becomes elements', async () => {
    await show('note', '<img src=x onerror="window.pwned=1"> `<script>window.pwned=1</script>` $\\text{<b>x</b>}$');
    await expect(page.locator('#root img, #root script, #root b').count()).resolves.toBe(0);
    await expect(page.evaluate(() => 'pwned' in window)).resolves.toBe(false);
  });

  it('an empty title shows the placeholder', async () => {
    await show('title', '   ');
    await expect(page.locator('#root .nodera-title-placeholder').innerText()).resolves.toBe('无标题');
  });
});

describe('export font in the browser', () => {
  it('is fetched from the built assets, gunzipped once and shared; the system fonts draw what it lacks', async () => {
    const result = await page.evaluate(() => (window as unknown as { probe: { exportFont: () => Promise<Record<string, unknown>> } }).probe.exportFont());
    expect(result).toMatchObject({
      shared: true,
      unitsPerEm: 2048,
      chinese: 28,
      label: { width: 120, height: 40 },
      unsupported: '导出字体不支持字符「😀」(U+1F600)，请使用原生包保留完整内容。',
      fallbackMeasured: true,
      canRaster: true,
    });
    const raster = result.raster as { w: number; h: number; lw: number; lh: number; bytes: number; inked: number };
    expect(raster.lh).toBe(30);
    expect(raster.h).toBe(60);
    expect(raster.w).toBe(raster.lw * 2);
    expect(raster.bytes).toBe(raster.w * raster.h * 4);
    expect(raster.inked).toBeGreaterThan(20);
    expect(errors).toEqual([]);
  });
});
