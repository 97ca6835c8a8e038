import { execFileSync } from 'node:child_process';
import { expect, it } from 'vitest';
import { useHostSession } from './webdriver';

const session = useHostSession();

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The host's visible native windows whose title matches, oldest first. */
function appWindows(name = '青藤思维图$'): string[] {
  return session().nativeWindows(name);
}

/** Waits for a window that was not there before and dismisses it with Escape. */
async function dismissNewWindow(before: string[], name?: string): Promise<boolean> {
  let found: string | undefined;
  for (let attempt = 0; attempt < 300 && !found; attempt++) {
    await sleep(100);
    found = appWindows(name).find((id) => !before.includes(id));
  }
  if (!found) return false;
  execFileSync('xdotool', ['windowfocus', '--sync', found]);
  execFileSync('xdotool', ['key', 'Escape']);
  return true;
}

it('print_window opens the print flow and answers once it is closed', async () => {
  const before = appWindows('.*');
  const pending = session().invoke('print_window');
  expect(await dismissNewWindow(before, '.*')).toBe(true);
  expect(await pending).toEqual({ ok: true, value: null });
});

it('window.confirm returns a promise that resolves false when the native dialog is dismissed', async () => {
  const before = appWindows();
  const pending = session().executeAsync<{ isPromise: boolean; answer: unknown }>(
    `const done = arguments[arguments.length - 1];
     const result = window.confirm('要继续吗？');
     result.then((answer) => done({ isPromise: result instanceof Promise, answer }));`,
  );
  // Escape closes a message dialog without choosing OK.
  expect(await dismissNewWindow(before)).toBe(true);
  expect(await pending).toEqual({ isPromise: true, answer: false });
});
