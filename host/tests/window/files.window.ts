// Files in the real host: `save_atomically` through the real GTK save dialog (driven with xdotool)
// and refusing oversized or malformed content before any dialog; the import and restore dialog and
// its handles, and none it never issued; a backup restored from the library and a package imported from
// the document toolbar through that dialog; files named on the command line previewed in order through the real bridge.
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { packPackage } from '../../../web/formats/index';
import { sampleDocument, samplePictureUrl } from '../../../web/samples/index';
import { chooseInOpenDialog, dialogTitled, typeIntoDialog } from './file-dialogs';
import { HostSession, useHostSession } from './webdriver';

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const folder = mkdtempSync(join(tmpdir(), 'nodera-files-'));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

/** Starts a host command whose answer comes after a dialog; its answer lands in `window.__answer`. */
const START = `window.__answer = undefined;
  window.__NODERA_HOST__.invoke(arguments[0], arguments[1]).then(
    (value) => (window.__answer = { ok: true, value }),
    (error) => (window.__answer = { ok: false, error }));
  return null;`;

describe('save_atomically', () => {
  const session = useHostSession();

  it('writes where the user typed in the real save dialog, and answers a dismissed dialog as cancelled', async () => {
    // An ASCII name: xdotool types other characters by remapping a key, which a busy X server can drop.
    const target = join(folder, 'export-target.nodera');
    await session().execute(START, ['save_atomically', { request: { suggestedName: 'x.nodera', bytesBase64: 'QUJD' } }]);
    typeIntoDialog(await dialogTitled(session(), '保存文件'), target, 'Return');
    expect(await session().waitFor('return window.__answer ?? null', Boolean)).toEqual({ ok: true, value: { kind: 'saved', location: target } });
    expect(readFileSync(target, 'utf8')).toBe('ABC');
    // A new file gets the usual mode (the temporary file it was written as is private until renamed).
    expect(statSync(target).mode & 0o777).toBe(0o666 & ~process.umask());

    await session().execute(START, ['save_atomically', { request: { suggestedName: 'y.nodera', bytesBase64: 'QUJD' } }]);
    typeIntoDialog(await dialogTitled(session(), '保存文件'), null, 'Escape');
    expect(await session().waitFor('return window.__answer ?? null', Boolean)).toEqual({ ok: true, value: { kind: 'cancelled' } });
  });

  it('refuses content over 64 MiB, before or after decoding, and text that is not Base64, without a dialog', async () => {
    const before = session().nativeWindows('.*');
    // The longest text allowed, decoding to 67,108,866 bytes: refused after decoding; one character more, before.
    for (const length of [89_478_488, 89_478_489]) {
      const answer = await session().executeAsync(
        `const done = arguments[arguments.length - 1];
         window.__NODERA_HOST__.invoke('save_atomically', { request: { suggestedName: 'x', bytesBase64: 'A'.repeat(arguments[0]) } })
           .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
        [length],
      );
      expect(answer).toEqual({ ok: false, error: 'EXPORT_TOO_LARGE' });
    }
    expect(await session().invoke('save_atomically', { request: { suggestedName: 'x', bytesBase64: 'QQ=' } })).toEqual({ ok: false, error: 'EXPORT_ENCODING_INVALID' });
    await sleep(500);
    expect(session().nativeWindows('.*').filter((id) => !before.includes(id))).toEqual([]);
  });

  it('titles the open dialog for importing or restoring, hands out a chosen file by handle, and refuses another purpose', async () => {
    const backup = join(folder, 'backup.nodera.json');
    writeFileSync(backup, '{"a":1}');
    await session().execute(START, ['choose_import_file', { purpose: 'restore' }]);
    await chooseInOpenDialog(session(), '从备份恢复', backup);
    const chosen = (await session()
      .waitFor<{ ok: boolean; value: { fileName: string; size: number; handle: string } } | null>('return window.__answer ?? null', Boolean)
      .catch((error: Error) => {
        throw new Error(`${error.message}; windows shown: ${session().windowTitles().join(', ')}`);
      }))!;
    expect(chosen.value).toMatchObject({ fileName: 'backup.nodera.json', size: 7 });
    expect(await session().invoke('read_import_file', { handle: chosen.value.handle })).toEqual({ ok: true, value: Buffer.from('{"a":1}').toString('base64') });

    await session().execute(START, ['choose_import_file', {}]);
    typeIntoDialog(await dialogTitled(session(), '导入青藤思维图文档'), null, 'Escape');
    expect(await session().waitFor('return window.__answer ?? null', Boolean)).toEqual({ ok: true, value: null });

    const refused = await session().invoke('choose_import_file', { purpose: 'anything' });
    expect(refused).toMatchObject({ ok: false });
  });

  it('reads no file by a handle its own dialog did not issue', async () => {
    expect(await session().invoke('read_import_file', { handle: join(folder, 'MAP.XMIND') })).toEqual({ ok: false, error: 'IMPORT_HANDLE_UNKNOWN' });
    expect(await session().invoke('read_import_file', { handle: '00112233445566778899aabbccddeeff' })).toEqual({ ok: false, error: 'IMPORT_HANDLE_UNKNOWN' });
  });
});

/** Writes the notes sample, pictures and all, as a package at `path`. */
async function writeSamplePackage(path: string): Promise<void> {
  const notes = sampleDocument('sample-notes')!;
  const assets = new Map(notes.assets.map((asset) => {
    const url = samplePictureUrl(asset.id)!;
    return [asset.path, new Uint8Array(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'))];
  }));
  const packed = await packPackage(notes, { assets });
  if (!packed.ok) throw new Error(packed.message);
  writeFileSync(path, packed.bytes);
}

const IMPORT_FILE = 'return document.querySelector(".import-dialog .import-file")?.textContent ?? null';
const IMPORT_TITLE = 'return document.querySelector(".import-title")?.textContent ?? null';
const DOCUMENT_ID = 'return new URL(location.href).searchParams.get("doc")';

describe('the library and a document window choose files through the host dialog', () => {
  const session = useHostSession();

  it('restores a backup from the library and imports a package from the document toolbar', async () => {
    const backup = join(folder, 'backup.nodera');
    await writeSamplePackage(backup);
    await session().waitFor<boolean>('return [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "从备份恢复…")', Boolean, 40_000);
    await session().execute('[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "从备份恢复…").click(); return null;');
    await chooseInOpenDialog(session(), '从备份恢复', backup);
    await session().waitFor<string | null>(IMPORT_FILE, (name) => name === 'backup.nodera');
    await session().waitFor<string | null>(IMPORT_TITLE, (title) => title === '检查后导入');
    await session().click('.import-dialog .import-confirm');
    const restored = (await session().waitFor<string | null>(DOCUMENT_ID, (id) => id !== null && id.startsWith('doc-')))!;
    await session().waitFor<number>('return document.querySelectorAll("[data-view=outline] [data-node-id]").length', (rows) => rows > 1);

    await session().execute('[...document.querySelectorAll(".workspace-files button")].find((b) => b.textContent.trim() === "导入").click(); return null;');
    await chooseInOpenDialog(session(), '导入青藤思维图文档', backup);
    await session().waitFor<string | null>(IMPORT_TITLE, (title) => title === '检查后导入');
    await session().click('.import-dialog .import-confirm');
    const imported = await session().waitFor<string | null>(DOCUMENT_ID, (id) => id !== null && id !== restored);
    expect(imported).toMatch(/^doc-/);
  });
});

describe('files named on the command line', () => {
  // Confirmed on the library, before any document loaded the engine the store writes with.
  it('are previewed in order, one after the other', async () => {
    const first = join(folder, 'first.nodera');
    await writeSamplePackage(first);
    const second = join(folder, 'second.opml');
    writeFileSync(second, '<opml version="2.0"><body/></opml>');
    const session = await HostSession.start(['--ignored', first, join(folder, 'missing.md'), second]);
    try {
      await session.waitFor<string | null>(IMPORT_FILE, (name) => name === 'first.nodera', 40_000);
      await session.waitFor<string | null>(IMPORT_TITLE, (title) => title === '检查后导入');
      await session.click('.import-dialog .import-confirm');
      await session.waitFor<string | null>(IMPORT_FILE, (name) => name === 'second.opml');
      await session.waitFor<string | null>(IMPORT_TITLE, (title) => title === '无法导入');
      expect(await session.execute<string>(DOCUMENT_ID)).toMatch(/^doc-/);
      expect(await session.invoke('take_pending_open_files')).toEqual({ ok: true, value: [] });
      expect(await session.execute<string | null>(IMPORT_FILE)).toBe('second.opml');
    } finally {
      await session.stop();
    }
  });
});
