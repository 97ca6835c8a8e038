import { execFileSync } from 'node:child_process';
import { expect, it } from 'vitest';
import { useHostSession } from './webdriver';

const session = useHostSession();

it('announces when the main window loses and regains keyboard focus', async () => {
  await session().execute(
    `window.__lifecycle = [];
     window.__NODERA_HOST__.listen('nodera://lifecycle', (e) => window.__lifecycle.push(JSON.stringify(e.payload)));
     return null;`,
  );
  const [main] = session().nativeWindows('青藤思维图$');
  expect(main).toBeDefined();
  execFileSync('xdotool', ['windowfocus', '--sync', main!]);
  expect(await session().invoke('open_settings_window', { section: null, dark: null, language: null })).toEqual({ ok: true, value: null });
  let settings: string | undefined;
  for (let i = 0; i < 50 && !settings; i++) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    settings = session().nativeWindows('^偏好设置$')[0];
  }
  expect(settings).toBeDefined();
  // Start from a focused main window, then move focus to the settings window and back.
  execFileSync('xdotool', ['windowfocus', '--sync', main!]);
  await new Promise((resolve) => setTimeout(resolve, 300));
  await session().execute('window.__lifecycle.length = 0; return null;');
  execFileSync('xdotool', ['windowfocus', '--sync', settings!]);
  const lost = await session().waitFor<string[]>('return window.__lifecycle', (list) => list.includes('{"event":"background"}'));
  expect(lost.at(-1)).toBe('{"event":"background"}');
  await session().execute('window.__lifecycle.length = 0; return null;');
  execFileSync('xdotool', ['windowfocus', '--sync', main!]);
  const regained = await session().waitFor<string[]>('return window.__lifecycle', (list) => list.length > 0);
  expect(regained).toEqual(['{"event":"foreground"}']);
});
