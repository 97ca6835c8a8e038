// The main window reopens where it was closed: a saved state is restored before the window shows,
// a move and resize are written on close, a corrupt file is ignored and left as it was, and under a
// window manager a maximized window comes back maximized and un-maximizes to its earlier bounds.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, expect, it } from 'vitest';
import { HostSession, freshProfile, removeProfile, waitForExit, type Profile } from './webdriver';

const sessions: HostSession[] = [];
const profiles: Profile[] = [];
let windowManager: ChildProcess | undefined;

afterEach(async () => {
  await Promise.all(sessions.splice(0).map((session) => session.stop().catch(() => undefined)));
  windowManager?.kill();
  windowManager = undefined;
  for (const profile of profiles.splice(0)) await removeProfile(profile);
});

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const NAME = '青藤思维图';

function stateFile(profile: Profile): string {
  return join(profile.env.XDG_CONFIG_HOME, 'me.tovik.app.nodera', 'window-state.json');
}

function seed(profile: Profile, text: string): void {
  mkdirSync(join(profile.env.XDG_CONFIG_HOME, 'me.tovik.app.nodera'), { recursive: true });
  writeFileSync(stateFile(profile), text);
}

function newProfile(): Profile {
  const profile = freshProfile();
  profiles.push(profile);
  return profile;
}

/** The file's bytes as the host writes them. */
function stateText(x: number, y: number, width: number, height: number, maximized: boolean): string {
  return JSON.stringify({ x, y, width, height, maximized }, null, 2);
}

async function launch(profile: Profile): Promise<HostSession> {
  const session = await HostSession.start([], {}, profile);
  sessions.push(session);
  await session.waitFor<boolean>('return !!document.querySelector(".window-frame")', Boolean, 20_000);
  return session;
}

/** Closes the main window through its caption button and waits for the process to end. */
async function close(session: HostSession): Promise<void> {
  await session.click('.caption-close');
  expect(await waitForExit(session.pid)).toBe(true);
}

async function waitForRect(session: HostSession, expected: { x: number; y: number; width: number; height: number }): Promise<void> {
  const started = Date.now();
  let rect = await session.windowRect();
  while (JSON.stringify(rect) !== JSON.stringify(expected) && Date.now() - started < 10_000) {
    await sleep(100);
    rect = await session.windowRect();
  }
  expect(rect).toEqual(expected);
}

it('restores a saved state before the window shows', async () => {
  const profile = newProfile();
  seed(profile, stateText(140, 90, 1000, 700, false));
  const session = await launch(profile);
  expect(await session.windowRect()).toEqual({ x: 140, y: 90, width: 1000, height: 700 });
});

it('writes the bounds of a moved and resized window when it closes, and opens there again', async () => {
  const profile = newProfile();
  const first = await launch(profile);
  const [window] = first.nativeWindows(NAME);
  execFileSync('xdotool', ['windowmove', '--sync', window!, '200', '150']);
  execFileSync('xdotool', ['windowsize', '--sync', window!, '900', '600']);
  await waitForRect(first, { x: 200, y: 150, width: 900, height: 600 });
  await close(first);
  expect(readFileSync(stateFile(profile), 'utf8')).toBe(stateText(200, 150, 900, 600, false));

  const second = await launch(profile);
  expect(await second.windowRect()).toEqual({ x: 200, y: 150, width: 900, height: 600 });
});

it('opens at 1280 × 800 over a corrupt file and leaves the file as it was', async () => {
  const profile = newProfile();
  const corrupt = '{"x": 10, "y": 10, "width": 1.5e3, "height": 800, "maximized": false}';
  seed(profile, corrupt);
  const session = await launch(profile);
  const rect = await session.windowRect();
  expect([rect.width, rect.height]).toEqual([1280, 800]);
  await close(session);
  expect(readFileSync(stateFile(profile), 'utf8')).toBe(corrupt);
});

/** Waits until the window's maximized state is `value`. */
async function waitForMaximized(session: HostSession, value: boolean): Promise<void> {
  const read = async () => {
    const answer = await session.invoke('window.is_maximized');
    return answer.ok && answer.value === true;
  };
  for (let i = 0; i < 100 && (await read()) !== value; i++) await sleep(100);
  expect(await read()).toBe(value);
}

it('under a window manager, comes back maximized and un-maximizes to the bounds before', async () => {
  const profile = newProfile();
  windowManager = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  await sleep(1_000);
  seed(profile, stateText(100, 80, 1000, 700, false));
  const first = await launch(profile);
  await waitForRect(first, { x: 100, y: 80, width: 1000, height: 700 });
  await first.invoke('window.toggle_maximize');
  await waitForMaximized(first, true);
  await close(first);
  expect(readFileSync(stateFile(profile), 'utf8')).toBe(stateText(100, 80, 1000, 700, true));

  const second = await launch(profile);
  await waitForMaximized(second, true);
  await second.invoke('window.toggle_maximize');
  await waitForMaximized(second, false);
  await waitForRect(second, { x: 100, y: 80, width: 1000, height: 700 });
});
