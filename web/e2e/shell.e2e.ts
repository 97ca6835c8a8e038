import type { BrowserContext } from 'playwright-core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { appUrl, collectPageErrors, useChromium } from './harness';

let context: BrowserContext;

const browser = useChromium();
beforeEach(async () => {
  context = await browser().newContext();
});
afterEach(async () => {
  await context.close();
});

describe('page start-up', () => {
  it('applies stored preferences before the first frame is drawn', async () => {
    const page = await context.newPage();
    const errors = collectPageErrors(page);
    await page.addInitScript(() => {
      localStorage.setItem('nodera.ui-prefs.v1', JSON.stringify({ theme: 'dark', motion: 'reduced', language: 'en' }));
      // The first animation frame runs before the first paint.
      requestAnimationFrame(() => {
        const root = document.documentElement;
        (window as unknown as { firstFrame: unknown }).firstFrame = {
          theme: root.dataset.theme,
          motion: root.dataset.motion,
          lang: root.lang,
          background: getComputedStyle(root).backgroundColor,
        };
      });
    });
    await page.goto(appUrl());
    await page.waitForSelector('.window-frame');
    const firstFrame = await page.evaluate(() => (window as unknown as { firstFrame: unknown }).firstFrame);
    expect(firstFrame).toEqual({ theme: 'dark', motion: 'reduced', lang: 'en', background: 'rgb(23, 33, 20)' });
    expect(errors).toEqual([]);
  });

  it.each([
    ['', '正在打开青藤思维图…'],
    ['?stage=audience&publication=p1', '正在打开演说…'],
    ['?stage=remote&publication=p1&token=t', '正在打开遥控…'],
    ['?stage=presenter&doc=d1', '正在打开演讲者副窗…'],
  ])('shows the loading text for %j while the application loads', async (query, text) => {
    const page = await context.newPage();
    // Hold the application's scripts back so the loading state stays on screen.
    await page.route('**/*.js', (route) => route.abort());
    await page.goto(appUrl(query));
    await expect.poll(() => page.textContent('#root')).toBe(text);
  });

  it('fails with a clear message when the page has no root container', async () => {
    const page = await context.newPage();
    await page.route('**/', async (route) => {
      const response = await route.fetch();
      const html = (await response.text()).replace('<div id="root"></div>', '');
      await route.fulfill({ response, body: html });
    });
    await page.goto(appUrl());
    await expect.poll(() => page.textContent('body')).toContain('页面缺少 #root 容器');
  });
});

describe('routing by address', () => {
  it('shows the application frame without host-only controls in a plain browser', async () => {
    const page = await context.newPage();
    const errors = collectPageErrors(page);
    await page.goto(appUrl());
    await page.waitForSelector('.window-frame');
    expect(await page.title()).toMatch(/(^| — )青藤思维图$/);
    const group = page.getByRole('group', { name: '窗口' });
    expect(await group.getByRole('button').evaluateAll((buttons) => buttons.map((b) => b.getAttribute('aria-label')))).toEqual([
      '最大化',
    ]);
    expect(errors).toEqual([]);
  });

  it('opens the settings page on the section of its address and switches sections', async () => {
    const page = await context.newPage();
    await page.goto(appUrl('?window=settings&section=storage'));
    expect(await page.getByRole('heading', { level: 1 }).textContent()).toBe('存储');
    expect(await page.title()).toBe('偏好设置');
    await page.getByRole('button', { name: '快捷键' }).click();
    expect(await page.getByRole('heading', { level: 1 }).textContent()).toBe('快捷键');

    await page.goto(appUrl('?window=settings&section=Storage'));
    expect(await page.getByRole('heading', { level: 1 }).textContent()).toBe('通用');
  });

  it('stores a changed preference and applies it at once', async () => {
    const page = await context.newPage();
    await page.goto(appUrl('?window=settings'));
    await page.getByLabel('深色').check();
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe('dark');
    await page.getByLabel('English').check();
    expect(await page.getByRole('heading', { level: 1 }).textContent()).toBe('General');
    expect(await page.title()).toBe('Settings');
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem('nodera.ui-prefs.v1'))) ?? 'null')).toEqual({
      theme: 'dark',
      motion: 'system',
      language: 'en',
    });
  });
});
