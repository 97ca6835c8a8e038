// The document window's menu reaches the host's settings window and print flow.
import { execFileSync } from 'node:child_process';
import { expect, it } from 'vitest';
import { useHostSession } from './webdriver';

const session = useHostSession();

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const MAP_SHOWN = 'return !!document.querySelector(\'[data-view="mindmap"] [data-node-id]\')';

/** Opens the document menu and chooses an entry by its command, as a mouse user does. */
async function chooseFromDocumentMenu(commandId: string): Promise<void> {
  await session().execute(`
    const menu = [...document.querySelectorAll('.editing-menubar > .editing-menu > button')].find((b) => b.textContent === '文档');
    menu.click();
    return null;`);
  await session().click(`.editing-menu-list [data-command-id="${commandId}"]`);
}

/** Waits (a new web view can take long to map on a busy machine) for a native window of the host whose title matches and that was not there before. */
async function newWindow(before: readonly string[], name: string): Promise<string | undefined> {
  for (let attempt = 0; attempt < 300; attempt++) {
    const found = session()
      .nativeWindows(name)
      .find((id) => !before.includes(id));
    if (found) return found;
    await sleep(100);
  }
  return undefined;
}

it('opens a document and reaches the settings window from the menu', async () => {
  await session().execute('location.assign("?doc=new"); return null;');
  await session().waitFor<boolean>(MAP_SHOWN, Boolean);
  const before = session().nativeWindows('^偏好设置$');
  await chooseFromDocumentMenu('app.settings');
  expect(await newWindow(before, '^偏好设置$')).toBeDefined();
});

it('prints from the menu: the print dialog shows and is dismissed', async () => {
  await session().waitFor<boolean>(MAP_SHOWN, Boolean);
  const before = session().nativeWindows('.*');
  await chooseFromDocumentMenu('document.print');
  const dialog = await newWindow(before, '.*');
  expect(dialog).toBeDefined();
  execFileSync('xdotool', ['windowfocus', '--sync', dialog!]);
  execFileSync('xdotool', ['key', 'Escape']);
  // The window is the document's again: its status line shows no print failure.
  await session().waitFor<string>('return document.querySelector(".workspace-file-status")?.textContent ?? ""', (text) => !text.startsWith('未能打印'));
});
