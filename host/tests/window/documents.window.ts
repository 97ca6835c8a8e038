// Documents survive the application: what is built in its windows is there again when it starts
// once more on the same profile, without naming the document.
import { afterEach, expect, it } from 'vitest';
import { HostSession, freshProfile, removeProfile, waitForExit, type Profile } from './webdriver';

const sessions: HostSession[] = [];
const profiles: Profile[] = [];

afterEach(async () => {
  await Promise.all(sessions.splice(0).map((session) => session.stop()));
  for (const profile of profiles.splice(0)) await removeProfile(profile);
});

const MAP_SHOWN = 'return !!document.querySelector(\'[data-view="mindmap"] [data-node-id]\')';
const SAVE_STATE = 'return document.querySelector(".workspace")?.getAttribute("data-save-state") ?? null';
const TITLES = 'return [...document.querySelectorAll(\'[data-view="mindmap"] [data-node-id]\')].map((topic) => topic.textContent).sort()';
// Asks the host to close the current window without waiting for an answer the closing page may never send.
const CLOSE_WINDOW = 'setTimeout(() => window.__NODERA_HOST__.invoke("window.close"), 50); return null;';
const [TAB, ENTER, F2, ESCAPE] = ['\uE004', '\uE007', '\uE032', '\uE00C'];
// A new document opens with its root's title in the editor.
const ROOT_TITLE_OPEN = 'return document.activeElement?.classList.contains("title-editor") ?? false';

/** A profile that outlives the sessions of one test. */
function sharedProfile(): Profile {
  const profile = freshProfile();
  profiles.push(profile);
  return profile;
}

/** Starts the application on the profile and waits for its first screen (the library, or a map). */
async function launch(profile: Profile): Promise<HostSession> {
  const session = await HostSession.start([], {}, profile);
  sessions.push(session);
  await session.waitFor<boolean>(`return !!document.querySelector('.library') || (${MAP_SHOWN.slice('return '.length)})`, Boolean);
  return session;
}

/** Opens a stored document in the current window by its address and waits for its map. */
async function openStored(session: HostSession, documentId: string): Promise<void> {
  await session.execute(`location.assign("?doc=${documentId}"); return null;`);
  await session.waitFor<boolean>(MAP_SHOWN, Boolean);
}

const DOCUMENT_ID = 'return new URLSearchParams(location.search).get("doc")';

/** Closes the application's last window and waits for its process to end. */
async function quit(session: HostSession): Promise<void> {
  await session.execute(CLOSE_WINDOW);
  const exited = await waitForExit(session.pid);
  expect(exited, `windows still shown: ${session.windowTitles().join(', ')}`).toBe(true);
}

const PLAN_ROW_SELECTOR = '.library-row[data-row-index="0"] .library-row-open';
const PLAN_ROW = `return document.querySelector('${PLAN_ROW_SELECTOR} .library-row-title')?.textContent === 'plan'`;

it('shows a map built in the application again after it starts once more on the same profile', async () => {
  const profile = sharedProfile();
  const first = await launch(profile);
  await first.execute('location.assign("?doc=new"); return null;');
  await first.waitFor<string>('return location.search', (search) => search.startsWith('?doc=doc-'));
  await first.waitFor<boolean>(MAP_SHOWN, Boolean);
  await first.waitFor<boolean>(ROOT_TITLE_OPEN, Boolean);
  await first.keys(ESCAPE);
  await first.click('[data-view="mindmap"] .map-topic--root');
  await first.keys(`${F2}plan${ENTER}${TAB}alpha${ENTER}${ENTER}beta${ENTER}${TAB}beta one${ENTER}`);
  const built = ['alpha', 'beta', 'beta one', 'plan'];
  await first.waitFor<string[]>(TITLES, (titles) => titles.join() === built.join());
  await first.waitFor<string | null>(SAVE_STATE, (state) => state === 'saved');
  await quit(first);

  const second = await launch(profile);
  expect(await second.url()).toBe('app://localhost/index.html');
  // The application starts on the library, which lists the document under its root title.
  await second.waitFor<boolean>(PLAN_ROW, Boolean);
  await second.click(PLAN_ROW_SELECTOR);
  await second.waitFor<string[]>(TITLES, (titles) => titles.join() === built.join());
});

// Pastes a small red PNG into the title being typed, as the web view does for a pasted image file.
const PASTE_PICTURE = `
  const canvas = document.createElement('canvas');
  canvas.width = 6;
  canvas.height = 4;
  const g = canvas.getContext('2d');
  g.fillStyle = '#ff0000';
  g.fillRect(0, 0, 6, 4);
  canvas.toBlob((blob) => {
    const data = new DataTransfer();
    data.items.add(new File([blob], 'red.png', { type: 'image/png' }));
    document.querySelector('.title-editor').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, 'image/png');
  return null;`;
const PICTURE_SIZE = `
  const img = document.querySelector('[data-view="mindmap"] .map-topic--root img.map-topic-image');
  return img && img.complete && img.src.startsWith('blob:') ? [img.naturalWidth, img.naturalHeight].join('x') : null;`;

it('draws a picture pasted onto a topic again after the application starts once more', async () => {
  const profile = sharedProfile();
  const first = await launch(profile);
  await first.execute('location.assign("?doc=new"); return null;');
  await first.waitFor<string>('return location.search', (search) => search.startsWith('?doc=doc-'));
  await first.waitFor<boolean>(MAP_SHOWN, Boolean);
  // A new document opens with its root's title in the editor: the picture is pasted while it is typed.
  await first.waitFor<boolean>('return !!document.querySelector(".title-editor")', Boolean);
  await first.execute(PASTE_PICTURE);
  await first.waitFor<string | null>(PICTURE_SIZE, (size) => size === '6x4');
  await first.waitFor<string | null>(SAVE_STATE, (state) => state === 'saved');
  const documentId = await first.execute<string>(DOCUMENT_ID);
  await quit(first);

  const second = await launch(profile);
  await openStored(second, documentId);
  await second.waitFor<string | null>(PICTURE_SIZE, (size) => size === '6x4');
});

// Adds topics below the root until `count` are made or `ms` have passed, the way the keys do it
// (Tab, the title typed, Enter, back to the root), with a pause between topics; the titles made
// are kept in `window.__made`.
const EDIT_LOOP = `
  const [prefix, count, ms] = arguments;
  const press = (key) => window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
  const pause = () => new Promise((resolve) => setTimeout(resolve, 30));
  window.__made = [];
  window.__loop = (async () => {
    const until = Date.now() + ms;
    for (let i = 0; i < count && Date.now() < until; i++) {
      press('Tab');
      await pause();
      const editor = document.querySelector('.title-editor');
      editor.value = prefix + i;
      editor.dispatchEvent(new Event('input', { bubbles: true }));
      press('Enter');
      window.__made.push(prefix + i);
      await pause();
      press('ArrowLeft');
      await pause();
    }
    return 'done';
  })();
  return null;`;
const LOOP_DONE = 'return window.__loop && Promise.race([window.__loop, Promise.resolve("running")])';

it('keeps every topic both windows of one document add at once, and shows their union after a restart', async () => {
  const profile = sharedProfile();
  const host = await launch(profile);
  await host.execute('location.assign("?doc=new"); return null;');
  await host.waitFor<string>('return location.search', (search) => search.startsWith('?doc=doc-'));
  await host.waitFor<boolean>(MAP_SHOWN, Boolean);
  await host.waitFor<boolean>(ROOT_TITLE_OPEN, Boolean);
  await host.keys(ESCAPE);
  await host.waitFor<string | null>(SAVE_STATE, (state) => state === 'saved');
  const first = await host.currentWindow();
  const documentId = await host.execute<string>(DOCUMENT_ID);
  const second = await host.newWindow();
  await host.switchToWindow(second);
  await openStored(host, documentId);
  for (const [handle, prefix] of [
    [first, 'a'],
    [second, 'b'],
  ] as const) {
    await host.switchToWindow(handle);
    await host.click('[data-view="mindmap"] .map-topic--root');
    await host.execute(EDIT_LOOP, [prefix, 40, 8000]);
  }
  const made: string[] = [];
  for (const handle of [first, second]) {
    await host.switchToWindow(handle);
    await host.waitFor<string>(LOOP_DONE, (state) => state === 'done');
    made.push(...(await host.execute<string[]>('return window.__made')));
  }
  expect(made.filter((title) => title.startsWith('a')).length).toBeGreaterThan(2);
  expect(made.filter((title) => title.startsWith('b')).length).toBeGreaterThan(2);
  const union = ['无标题', ...made].sort();
  for (const handle of [first, second]) {
    await host.switchToWindow(handle);
    await host.waitFor<string[]>(TITLES, (titles) => titles.join() === union.join());
    await host.waitFor<string | null>(SAVE_STATE, (state) => state === 'saved');
  }
  await host.execute(CLOSE_WINDOW);
  await host.switchToWindow(first);
  await quit(host);

  const again = await launch(profile);
  await openStored(again, documentId);
  await again.waitFor<string[]>(TITLES, (titles) => titles.join() === union.join());
});
