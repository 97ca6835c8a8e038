// Files in the real host: `save_atomically` refusing oversized or malformed content before any
// dialog, file handles the import dialog never issued, and files named on the command line
// previewed in order through the real bridge.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { packPackage } from '../../../web/formats/index';
import { sampleDocument, samplePictureUrl } from '../../../web/samples/index';
import { HostSession, useHostSession } from './webdriver';

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const folder = mkdtempSync(join(tmpdir(), 'nodera-files-'));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

describe('save_atomically', () => {
  const session = useHostSession();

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

  it('reads no file by a handle its own dialog did not issue', async () => {
    expect(await session().invoke('read_import_file', { handle: join(folder, 'MAP.XMIND') })).toEqual({ ok: false, error: 'IMPORT_HANDLE_UNKNOWN' });
    expect(await session().invoke('read_import_file', { handle: '00112233445566778899aabbccddeeff' })).toEqual({ ok: false, error: 'IMPORT_HANDLE_UNKNOWN' });
  });
});

describe('files named on the command line', () => {
  it('are previewed in order, one after the other', async () => {
    const notes = sampleDocument('sample-notes')!;
    const assets = new Map(notes.assets.map((asset) => {
      const url = samplePictureUrl(asset.id)!;
      return [asset.path, new Uint8Array(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'))];
    }));
    const packed = await packPackage(notes, { assets });
    if (!packed.ok) throw new Error(packed.message);
    const first = join(folder, 'first.nodera');
    writeFileSync(first, packed.bytes);
    const second = join(folder, 'second.opml');
    writeFileSync(second, '<opml version="2.0"><body/></opml>');
    const session = await HostSession.start(['--ignored', first, join(folder, 'missing.md'), second]);
    try {
      const fileShown = () => session.execute<string | null>('return document.querySelector(".import-dialog .import-file")?.textContent ?? null');
      await session.waitFor<string | null>('return document.querySelector(".import-dialog .import-file")?.textContent ?? null', (name) => name === 'first.nodera', 20_000);
      await session.waitFor<string | null>('return document.querySelector(".import-title")?.textContent ?? null', (title) => title === '检查后导入', 20_000);
      await session.click('.import-dialog .import-confirm');
      await session.waitFor<string | null>('return document.querySelector(".import-dialog .import-file")?.textContent ?? null', (name) => name === 'second.opml', 20_000);
      await session.waitFor<string | null>('return document.querySelector(".import-title")?.textContent ?? null', (title) => title === '无法导入', 20_000);
      expect(await session.execute<string>('return new URL(location.href).searchParams.get("doc")')).toMatch(/^doc-/);
      expect(await session.invoke('take_pending_open_files')).toEqual({ ok: true, value: [] });
      expect(await fileShown()).toBe('second.opml');
    } finally {
      await session.stop();
    }
  });
});
