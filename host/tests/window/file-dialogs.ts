// The host's native file dialogs driven as a user would: found by title among the host's windows,
// a path typed into the location field with xdotool, then a key pressed.
import { execFileSync } from 'node:child_process';
import type { HostSession } from './webdriver';

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The dialog window of this host with the title, once it is shown. */
export async function dialogTitled(host: HostSession, title: string): Promise<string> {
  for (let i = 0; i < 120; i++) {
    const [window] = host.nativeWindows(`^${title}$`);
    if (window) return window;
    await sleep(250);
  }
  throw new Error(`no dialog "${title}"; windows shown: ${host.windowTitles().join(', ')}`);
}

/**
 * Types a path into the file dialog's name field (the window has no manager to give it focus) and
 * presses a key. The path goes in as events sent to the window; the closing key is pressed on the
 * keyboard itself, at the focused dialog: an Escape only sent to a dialog leaves GTK closing the
 * next file dialog the host shows as if it had been dismissed too.
 */
export function typeIntoDialog(window: string, path: string | null, key: string): void {
  execFileSync('xdotool', ['windowfocus', '--sync', window]);
  if (path !== null) {
    // Ctrl+L opens the location field in both the save and the open dialog.
    execFileSync('xdotool', ['key', '--window', window, 'ctrl+l']);
    execFileSync('xdotool', ['key', '--window', window, 'ctrl+a']);
    execFileSync('xdotool', ['type', '--window', window, path]);
  }
  execFileSync('xdotool', ['key', key]);
}

/**
 * Chooses `path` in the host's open dialog titled `title`. The open dialog's Enter may only take
 * the typed location's completion, so Enter is pressed again until the dialog has gone.
 */
export async function chooseInOpenDialog(host: HostSession, title: string, path: string): Promise<void> {
  const dialog = await dialogTitled(host, title);
  typeIntoDialog(dialog, path, 'Return');
  for (let press = 0; press < 5; press++) {
    await sleep(1000);
    if (!host.nativeWindows(`^${title}$`).includes(dialog)) return;
    typeIntoDialog(dialog, null, 'Return');
  }
}
