// Exporting a PNG in the real host: the export dialog's 保存文件 opens the real GTK save dialog
// (driven with xdotool); a typed path receives the picture, a dismissed dialog leaves nothing
// written, and a place the host cannot write to is reported.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { pngChunks } from '../../../web/test-fixtures/png-file';
import { dialogTitled, typeIntoDialog } from './file-dialogs';
import { useHostSession } from './webdriver';

const folder = mkdtempSync(join(tmpdir(), 'nodera-export-'));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

/** Picks PNG for the current sheet in the open export dialog. */
const PICK_PNG = `const [format, scope] = document.querySelectorAll('.export-dialog select');
  format.value = 'png';
  format.dispatchEvent(new Event('change', { bubbles: true }));
  scope.value = 'sheet';
  scope.dispatchEvent(new Event('change', { bubbles: true }));
  return null;`;
// The losses of the format, if any, are confirmed first; 保存文件 is enabled once they are.
const TICK = `const tick = document.querySelector('.export-dialog-ack input'); if (tick && !tick.checked) tick.click(); return null;`;
const SUBMIT_ENABLED = `return !document.querySelector('.export-dialog button[type="submit"]').disabled;`;
const SUBMIT = `document.querySelector('.export-dialog button[type="submit"]').click(); return null;`;
const DIALOG_MESSAGE = `const message = document.querySelector('.export-dialog-message, .export-dialog-problem'); return message ? message.textContent : null;`;

describe('PNG export in the host', () => {
  const session = useHostSession();

  async function startExport(): Promise<string> {
    // Ctrl+Shift+E typed into the host's window, the way a user opens the export dialog.
    await session().click('[data-view="mindmap"] [data-node-id]');
    const [main] = session().nativeWindows('.+');
    execFileSync('xdotool', ['windowfocus', '--sync', main!]);
    execFileSync('xdotool', ['key', 'ctrl+shift+e']);
    await session().waitFor<boolean>('return !!document.querySelector(".export-dialog select")', Boolean);
    await session().execute(PICK_PNG);
    await session().waitFor<string | null>('return document.querySelector(".export-dialog select").value', (value) => value === 'png');
    await session().execute(TICK);
    await session().waitFor<boolean>(SUBMIT_ENABLED, Boolean);
    await session().execute(SUBMIT);
    return dialogTitled(session(), '保存文件');
  }

  it('saves the picture where the user typed, and reports a dismissed dialog and an unwritable place', async () => {
    await session().execute('location.assign("?doc=sample-directions"); return null;');
    await session().waitFor<boolean>('return !!document.querySelector(\'[data-view="mindmap"] [data-node-id]\')', Boolean, 30_000);

    const target = join(folder, 'picture.png');
    typeIntoDialog(await startExport(), target, 'Return');
    const status = await session().waitFor<string>('return document.querySelector(".editing-status")?.textContent ?? ""', (text) => text.startsWith('已保存 '), 30_000);
    expect(status).toMatch(/^已保存 .+\.png$/);
    const bytes = new Uint8Array(readFileSync(target));
    expect(Array.from(bytes.subarray(0, 8))).toEqual([137, 80, 78, 71, 13, 10, 26, 10]);
    expect(pngChunks(bytes).map((chunk) => [chunk.type, chunk.crcMatches])).toEqual([
      ['IHDR', true],
      ['IDAT', true],
      ['IEND', true],
    ]);

    typeIntoDialog(await startExport(), null, 'Escape');
    expect(await session().waitFor<string | null>(DIALOG_MESSAGE, Boolean, 30_000)).toBe('导出已取消，原文档未改变。');
    await session().execute('document.querySelector(".export-dialog button[type=button]").click(); return null;');

    // The kernel's own folder takes no new files, whoever asks.
    typeIntoDialog(await startExport(), '/proc/nodera-export.png', 'Return');
    expect(await session().waitFor<string | null>(DIALOG_MESSAGE, Boolean, 30_000)).toBe('无法写入所选文件，请重新选择保存位置。');
  });
});
