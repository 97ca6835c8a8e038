// Closing a document window waits for its page to save: what was typed just before the close is
// there after a restart; a page that does not answer, or whose saves fail, gets the dialog
// "退出前保存", whose choices keep the window or end the process.
import { execFileSync } from 'node:child_process';
import { statfsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { afterEach, expect, it } from 'vitest';
import { HostSession, freshProfile, isRunning, removeProfile, waitForExit, type Profile } from './webdriver';

const sessions: HostSession[] = [];
const profiles: Profile[] = [];

afterEach(async () => {
  await Promise.all(sessions.splice(0).map((session) => session.stop().catch(() => undefined)));
  for (const profile of profiles.splice(0)) await removeProfile(profile);
});

const MiB = 1024 * 1024;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const MAP_SHOWN = 'return !!document.querySelector(\'[data-view="mindmap"] [data-node-id]\')';
const SAVE_STATE = 'return document.querySelector(".workspace")?.getAttribute("data-save-state") ?? null';
const TITLES = 'return [...document.querySelectorAll(\'[data-view="mindmap"] [data-node-id]\')].map((topic) => topic.textContent).sort()';
const RECORD_LIFECYCLE = `window.__lifecycle = [];
  window.__NODERA_HOST__.listen('nodera://lifecycle', (e) => window.__lifecycle.push(e.payload));
  return null;`;
const [ENTER, F2, TAB, ESCAPE] = ['\uE007', '\uE032', '\uE004', '\uE00C'];

/** Starts the application and waits for its first screen (the library, or a map). */
async function launch(profile?: Profile, env: Record<string, string> = {}): Promise<HostSession> {
  const session = await HostSession.start([], env, profile);
  sessions.push(session);
  await session.waitFor<boolean>(`return !!document.querySelector('.library') || (${MAP_SHOWN.slice('return '.length)})`, Boolean);
  return session;
}

/** A new document in the session's window, saved once, with the title editor it opens with left; answers its id. */
async function newDocument(session: HostSession): Promise<string> {
  await session.execute('location.assign("?doc=new"); return null;');
  await session.waitFor<string>('return location.search', (search) => search.startsWith('?doc=doc-'));
  await session.waitFor<boolean>(MAP_SHOWN, Boolean);
  await session.waitFor<string | null>(SAVE_STATE, (state) => state === 'saved');
  await session.keys(ESCAPE);
  return session.execute<string>('return new URLSearchParams(location.search).get("doc")');
}

/** Opens a stored document in the session's window by its address and waits for its map. */
async function openStored(session: HostSession, documentId: string): Promise<void> {
  await session.execute(`location.assign("?doc=${documentId}"); return null;`);
  await session.waitFor<boolean>(MAP_SHOWN, Boolean);
}

/** Waits for this host's window titled `name` to appear; its id, or undefined after `ms`. */
async function waitForWindow(session: HostSession, name: string, ms = 30_000): Promise<string | undefined> {
  const started = Date.now();
  while (Date.now() - started < ms) {
    const [found] = session.nativeWindows(name);
    if (found) return found;
    await sleep(100);
  }
  return undefined;
}

/** Presses keys in a native window (the close dialog). */
function pressIn(window: string, ...keys: string[]): void {
  execFileSync('xdotool', ['windowfocus', '--sync', window]);
  execFileSync('xdotool', ['key', '--delay', '100', ...keys]);
}

it('saves a title typed just before the close button and shows it after a restart', async () => {
  const profile = freshProfile();
  profiles.push(profile);
  const first = await launch(profile);
  const documentId = await newDocument(first);
  await first.click('[data-view="mindmap"] .map-topic--root');
  // The title editor applies typing after a pause; the close comes well within it.
  await first.keys(`${F2}会议纪要 draft${ENTER}${TAB}第一项 alpha`);
  await first.click('.caption-close');
  expect(await waitForExit(first.pid)).toBe(true);

  const second = await launch(profile);
  await openStored(second, documentId);
  await second.waitFor<string[]>(TITLES, (titles) => titles.join() === ['会议纪要 draft', '第一项 alpha'].join());
});

it('asks 5 to 7 seconds after the click when the page is busy; Escape keeps the window and the page takes typing again', async () => {
  const session = await launch();
  await newDocument(session);
  await session.execute(RECORD_LIFECYCLE);
  // The close arrives while the page is busy for 8 s.
  await session.execute(
    `setTimeout(() => {
       window.__NODERA_HOST__.invoke('window.close');
       const end = Date.now() + 8000;
       while (Date.now() < end);
     }, 50);
     return null;`,
  );
  const clicked = Date.now();
  const dialog = await waitForWindow(session, '^退出前保存$', 9_000);
  const waited = Date.now() - clicked;
  expect(dialog).toBeDefined();
  expect(waited).toBeGreaterThanOrEqual(4_800);
  expect(waited).toBeLessThanOrEqual(7_000);
  pressIn(dialog!, 'Escape');
  const events = await session.waitFor<{ event: string; epoch?: string }[]>(
    'return window.__lifecycle',
    (list) => list.some((e) => e.event === 'close-cancelled'),
    15_000,
  );
  const announced = events.find((e) => e.event === 'before-close');
  expect(events.find((e) => e.event === 'close-cancelled')?.epoch).toBe(announced?.epoch);
  expect(isRunning(session.pid)).toBe(true);
  await session.waitFor<boolean>('return document.getElementById("root").inert === false', Boolean);
  await session.click('[data-view="mindmap"] .map-topic--root');
  await session.keys(`${F2}still here${ENTER}`);
  await session.waitFor<string[]>(TITLES, (titles) => titles.includes('still here'));
});

/** Fills the page's origin until a write of one KiB fails, so that the next save fails too. */
const FILL_QUOTA = `const done = arguments[arguments.length - 1];
  const open = indexedDB.open('quota-filler', 1);
  open.onupgradeneeded = () => open.result.createObjectStore('blobs');
  open.onsuccess = async () => {
    const db = open.result;
    const put = (size, key) => new Promise((resolve) => {
      const tx = db.transaction('blobs', 'readwrite');
      tx.objectStore('blobs').put(new Uint8Array(size), key);
      tx.oncomplete = () => resolve(true);
      tx.onabort = () => resolve(false);
    });
    let n = 0;
    for (const size of [256 * 1024, 16 * 1024, 1024]) while (await put(size, 'k' + n++));
    done('full');
  };`;

it.each([false, true])('asks at once when saves fail, and "仍然退出" ends the process (settings window open: %s)', async (withSettings) => {
  const volume = statfsSync(tmpdir());
  const session = await launch(undefined, { NODERA_ORIGIN_STORAGE_RATIO: String((3 * MiB) / (volume.blocks * volume.bsize)) });
  await newDocument(session);
  if (withSettings) {
    await session.invoke('open_settings_window', { section: null, dark: null, language: null });
    expect(await waitForWindow(session, '^偏好设置$')).toBeDefined();
  }
  expect(await session.executeAsync<string>(FILL_QUOTA)).toBe('full');
  await session.click('[data-view="mindmap"] .map-topic--root');
  await session.keys(`${F2}lost unless saved${ENTER}`);
  await session.waitFor<string | null>(SAVE_STATE, (state) => state === 'failed');
  await session.execute('setTimeout(() => document.querySelector(".caption-close").click(), 50); return null;');
  const clicked = Date.now();
  const dialog = await waitForWindow(session, '^退出前保存$', 9_000);
  expect(dialog).toBeDefined();
  expect(Date.now() - clicked).toBeLessThan(3_000);
  // The first button (retry) has the focus; the next one is "仍然退出".
  pressIn(dialog!, 'Tab', 'Return');
  expect(await waitForExit(session.pid)).toBe(true);
});

it('closes only the window whose close was clicked when two show one document', async () => {
  const session = await launch();
  const documentId = await newDocument(session);
  const first = await session.currentWindow();
  const second = await session.newWindow();
  await session.switchToWindow(second);
  await openStored(session, documentId);
  await session.execute(RECORD_LIFECYCLE);
  await session.switchToWindow(first);
  await session.click('[data-view="mindmap"] .map-topic--root');
  await session.keys(`${F2}from the first${ENTER}`);
  await session.execute('setTimeout(() => document.querySelector(".caption-close").click(), 50); return null;');
  for (let i = 0; i < 100 && (await session.windowHandles()).includes(first); i++) await sleep(100);
  expect(await session.windowHandles()).toEqual([second]);
  await session.switchToWindow(second);
  await session.waitFor<string[]>(TITLES, (titles) => titles.includes('from the first'));
  // The other window heard nothing of the close.
  expect(await session.execute<unknown[]>('return window.__lifecycle.filter((e) => e.event !== "foreground" && e.event !== "background")')).toEqual([]);
  expect(isRunning(session.pid)).toBe(true);
});

/** The process and every process below it. */
function processTree(pid: number): number[] {
  const all = [pid];
  for (let i = 0; i < all.length; i++) {
    try {
      all.push(...execFileSync('pgrep', ['-P', String(all[i])], { encoding: 'utf8' }).split('\n').filter(Boolean).map(Number));
    } catch {
      // No children.
    }
  }
  return all;
}

it('keeps every state the label called saved when the host and its web processes are killed mid-typing', async () => {
  const profile = freshProfile();
  profiles.push(profile);
  const first = await launch(profile);
  const documentId = await newDocument(first);
  await first.click('[data-view="mindmap"] .map-topic--root');
  // Whenever the label reads "已保存到本机", the titles shown then are remembered.
  await first.execute(
    `window.__saved = null;
     const status = document.querySelector('.save-status');
     const titles = () => [...document.querySelectorAll('[data-view="mindmap"] [data-node-id]')].map((t) => t.textContent).sort();
     new MutationObserver(() => {
       if (status.getAttribute('data-save-kind') === 'savedLocal' && status.textContent.includes('已保存到本机')) window.__saved = titles();
     }).observe(status, { attributes: true, subtree: true, childList: true, characterData: true });
     return null;`,
  );
  await first.execute(
    `const press = (key) => window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
     const pause = () => new Promise((resolve) => setTimeout(resolve, 40));
     (async () => {
       const until = Date.now() + 20000;
       for (let i = 0; Date.now() < until; i++) {
         press('Tab');
         await pause();
         const editor = document.querySelector('.title-editor');
         for (const ch of 'topic ' + i) {
           editor.value += ch;
           editor.dispatchEvent(new Event('input', { bubbles: true }));
           await pause();
         }
         press('Enter');
         await pause();
         press('ArrowLeft');
         await pause();
       }
     })();
     return null;`,
  );
  await sleep(8_000 + Math.random() * 4_000);
  const saved = await first.execute<string[] | null>('return window.__saved');
  for (const pid of processTree(first.pid)) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // Gone already.
    }
  }
  expect(await waitForExit(first.pid)).toBe(true);
  expect(saved?.length ?? 0).toBeGreaterThan(3);

  const second = await launch(profile);
  await openStored(second, documentId);
  const after = await second.execute<string[]>(TITLES);
  expect(after).toEqual(expect.arrayContaining(saved!));
});
