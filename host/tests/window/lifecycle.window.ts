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

it('tells each document window only of its own focus changes', async () => {
  const listen = `window.__focus = [];
     window.__NODERA_HOST__.listen('nodera://lifecycle', (e) => window.__focus.push(e.payload.event));
     return null;`;
  const events = async (handle: string) => {
    await session().switchToWindow(handle);
    return session().execute<string[]>('return window.__focus');
  };
  const first = await session().currentWindow();
  await session().execute(listen);
  const second = await session().newWindow();
  await session().switchToWindow(second);
  await session().waitFor<boolean>('return !!document.querySelector(".window-frame")', Boolean);
  await session().execute(listen);
  let windows: string[] = [];
  for (let i = 0; i < 50 && windows.length < 2; i++) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    windows = session().nativeWindows('青藤思维图$');
  }
  const [firstWindow, secondWindow] = windows;
  expect(secondWindow).toBeDefined();

  execFileSync('xdotool', ['windowfocus', '--sync', firstWindow!]);
  await new Promise((resolve) => setTimeout(resolve, 300));
  for (const handle of [first, second]) {
    await session().switchToWindow(handle);
    await session().execute('window.__focus.length = 0; return null;');
  }
  execFileSync('xdotool', ['windowfocus', '--sync', secondWindow!]);
  await session().switchToWindow(second);
  await session().waitFor<string[]>('return window.__focus', (list) => list.includes('foreground'));
  expect(await events(second)).toEqual(['foreground']);
  expect(await events(first)).toEqual(['background']);
});
