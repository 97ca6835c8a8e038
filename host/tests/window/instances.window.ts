import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, expect, it } from 'vitest';
import { HOST_BINARY, HostSession, isRunning, waitForExit } from './webdriver';

const sessions: HostSession[] = [];
const folders: string[] = [];

afterEach(async () => {
  await Promise.all(sessions.splice(0).map((s) => s.stop()));
  for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
});

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const APP_READY = 'return !!document.querySelector(".window-frame")';
// Asks the host to close the current window without waiting for an answer the closing page may never send.
const CLOSE_WINDOW = 'setTimeout(() => window.__NODERA_HOST__.invoke("window.close"), 50); return null;';

async function startHost(): Promise<HostSession> {
  const session = await HostSession.start();
  sessions.push(session);
  await session.waitFor<boolean>(APP_READY, Boolean);
  return session;
}

/** Runs the host binary as a shell would, without a display, in `cwd`; answers its exit code and error output. */
function launch(args: string[], cwd: string, env: Record<string, string>): Promise<{ code: number | null; stderr: string }> {
  const environment: NodeJS.ProcessEnv = { ...process.env, ...env };
  delete environment.DISPLAY;
  delete environment.WAYLAND_DISPLAY;
  return new Promise((resolve, reject) => {
    const child = spawn(HOST_BINARY, args, { cwd, env: environment, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
    const timer = setTimeout(() => child.kill(), 30_000);
    child.once('error', reject);
    child.once('exit', (code) => {
      clearTimeout(timer);
      resolve({ code, stderr });
    });
  });
}

/** The host's visible windows with a matching title once there are `count` of them (a search can miss windows being mapped). */
async function waitForNativeWindows(session: HostSession, name: string, count: number): Promise<string[]> {
  for (let attempt = 0; attempt < 300; attempt++) {
    const windows = session.nativeWindows(name);
    if (windows.length === count) return windows;
    await sleep(100);
  }
  return session.nativeWindows(name);
}

async function waitForHandles(session: HostSession, count: number): Promise<string[]> {
  for (let attempt = 0; attempt < 300; attempt++) {
    const handles = await session.windowHandles();
    if (handles.length >= count) return handles;
    await sleep(100);
  }
  return session.windowHandles();
}

it('launches with different profiles are independent processes', async () => {
  const [first, second] = [await startHost(), await startHost()];
  expect(first.pid).not.toBe(second.pid);
  for (const session of [first, second]) {
    expect(await session.url()).toBe('app://localhost/index.html');
    expect(await session.invoke('platform_info')).toMatchObject({ ok: true });
  }
});

it('a second launch of the same profile hands over to the running process and ends', async () => {
  const first = await startHost();
  const [main] = await first.windowHandles();
  const cwd = mkdtempSync(join(tmpdir(), 'nodera-cwd-'));
  folders.push(cwd);

  // Without a display the launch could not even start a window system: it ends before touching one.
  const second = await launch(['map.opml'], cwd, first.profile.env);
  expect(second).toEqual({ code: 0, stderr: '' });

  const handles = await waitForHandles(first, 2);
  expect(handles).toHaveLength(2);
  const opened = handles.find((h) => h !== main)!;
  await first.switchToWindow(opened);
  await first.waitFor<boolean>(APP_READY, Boolean);
  expect(await first.url()).toBe('app://localhost/index.html');
  expect(await first.invoke('platform_info')).toMatchObject({ ok: true });
  // Both windows belong to the first process, in the one web context.
  expect(await waitForNativeWindows(first, '青藤思维图$', 2)).toHaveLength(2);

  // The driver's New Window opens one more document window the same way.
  await first.newWindow();
  expect(await waitForHandles(first, 3)).toHaveLength(3);
  expect(await waitForNativeWindows(first, '青藤思维图$', 3)).toHaveLength(3);
});

it('the process ends with its last document window and takes the settings window along', async () => {
  const host = await startHost();
  const [main] = await host.windowHandles();
  const other = await host.newWindow();
  expect(await host.invoke('open_settings_window', { section: null, dark: null, language: null })).toEqual({ ok: true, value: null });
  expect(await waitForNativeWindows(host, '^偏好设置$', 1)).toHaveLength(1);

  await host.switchToWindow(main!);
  await host.execute(CLOSE_WINDOW);
  expect(await waitForNativeWindows(host, '青藤思维图$', 1)).toHaveLength(1);
  expect(await waitForNativeWindows(host, '^偏好设置$', 1)).toHaveLength(1);
  expect(isRunning(host.pid)).toBe(true);

  await host.switchToWindow(other);
  await host.waitFor<boolean>(APP_READY, Boolean);
  await host.execute(CLOSE_WINDOW);
  expect(await waitForExit(host.pid)).toBe(true);

  // The profile is free again: the next launch serves it itself.
  const next = await launch([], host.profile.root, host.profile.env);
  expect(next.code).not.toBe(0);
  expect(next.stderr).toMatch(/no display/);
});
