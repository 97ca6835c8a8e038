import { execFileSync } from 'node:child_process';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { HostSession } from './webdriver';

let host: HostSession;

beforeAll(async () => {
  host = await HostSession.start();
  await host.waitFor<boolean>('return !!document.querySelector(".window-frame")', Boolean);
});

afterAll(async () => {
  await host?.stop();
});

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The native windows titled like the application, in the order they were created. */
function appWindows(): string[] {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^青藤思维图$'], { encoding: 'utf8' })
      .split('\n')
      .filter(Boolean)
      .map(Number)
      .sort((a, b) => a - b)
      .map(String);
  } catch {
    return [];
  }
}

it('window.confirm returns a promise that resolves false when the native dialog is dismissed', async () => {
  const before = appWindows();
  const pending = host.executeAsync<{ isPromise: boolean; answer: unknown }>(
    `const done = arguments[arguments.length - 1];
     const result = window.confirm('要继续吗？');
     result.then((answer) => done({ isPromise: result instanceof Promise, answer }));`,
  );
  let dialog: string | undefined;
  for (let attempt = 0; attempt < 50 && !dialog; attempt++) {
    await sleep(100);
    dialog = appWindows().find((id) => !before.includes(id));
  }
  expect(dialog).toBeDefined();
  // Escape closes a message dialog without choosing OK.
  execFileSync('xdotool', ['windowfocus', '--sync', dialog!]);
  execFileSync('xdotool', ['key', 'Escape']);
  expect(await pending).toEqual({ isPromise: true, answer: false });
});
