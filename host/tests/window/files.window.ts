// Files in the real host: the save dialog of `save_atomically` driven with xdotool (the proposed
// name, a write, an overwrite, a cancel, 64 MiB through the bridge), refusals without a dialog, the
// import dialog's handles, and files named on the command line previewed in order.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { packPackage } from '../../../web/formats/index';
import { sampleDocument, samplePictureUrl } from '../../../web/samples/index';
import { HostSession, useHostSession } from './webdriver';

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const folder = mkdtempSync(join(tmpdir(), 'nodera-files-'));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

/** Waits for a new native window of the host whose title matches, and gives it keyboard focus. */
async function focusNewWindow(session: HostSession, before: string[], name: string): Promise<string | undefined> {
  for (let attempt = 0; attempt < 100; attempt++) {
    const found = session.nativeWindows(name).find((id) => !before.includes(id));
    if (found) {
      execFileSync('xdotool', ['windowactivate', '--sync', found]);
      await sleep(300);
      return found;
    }
    await sleep(100);
  }
  return undefined;
}

function xdotool(...args: string[]): void {
  execFileSync('xdotool', args);
}

/** Starts a save from the page with content built there (`makeBytes` is a function body returning a Uint8Array). */
function startSave(session: HostSession, suggestedName: string, makeBytes: string) {
  return session.executeAsync<{ ok: boolean; value?: unknown; error?: unknown }>(
    `const done = arguments[arguments.length - 1];
     const bytes = (() => { ${makeBytes} })();
     let text = '';
     for (let at = 0; at < bytes.length; at += 24576) {
       let binary = '';
       const piece = bytes.subarray(at, at + 24576);
       for (let i = 0; i < piece.length; i++) binary += String.fromCharCode(piece[i]);
       text += btoa(binary);
     }
     window.__NODERA_HOST__.invoke('save_atomically', { request: { suggestedName: arguments[0], bytesBase64: text } }).then(
       (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
    [suggestedName],
  );
}

describe('save_atomically', () => {
  const session = useHostSession();
  const saveWindows = () => session().nativeWindows('.*');

  it('offers the sanitized name, writes where the user chose, replaces after confirmation, and cancels', async () => {
    const before = saveWindows();
    const pending = startSave(session(), 'a:b?.txt', 'return new TextEncoder().encode("第一版");');
    expect(await focusNewWindow(session(), before, '保存文件')).toBeDefined();
    // The name field holds the proposed name; the folder is put in front of it.
    xdotool('key', 'Home');
    xdotool('type', '--delay', '20', `${folder}/`);
    xdotool('key', 'Return');
    const target = join(folder, 'a_b_.txt');
    expect(await pending).toEqual({ ok: true, value: { kind: 'saved', location: target } });
    expect(readFileSync(target, 'utf8')).toBe('第一版');

    // Saving over it asks first; replacing keeps no temporary file behind.
    const again = startSave(session(), 'a:b?.txt', 'return new TextEncoder().encode("第二版");');
    expect(await focusNewWindow(session(), before, '保存文件')).toBeDefined();
    xdotool('key', 'Home');
    xdotool('type', '--delay', '20', `${folder}/`);
    xdotool('key', 'Return');
    const confirmBefore = saveWindows();
    await sleep(800);
    const confirm = saveWindows().find((id) => !confirmBefore.includes(id)) ?? saveWindows().at(-1)!;
    xdotool('windowactivate', '--sync', confirm);
    xdotool('key', 'alt+r');
    expect(await again).toEqual({ ok: true, value: { kind: 'saved', location: target } });
    expect(readFileSync(target, 'utf8')).toBe('第二版');
    expect(execFileSync('ls', ['-a', folder], { encoding: 'utf8' })).not.toContain('.nodera-tmp');

    const cancelled = startSave(session(), 'plain', 'return new Uint8Array([1]);');
    expect(await focusNewWindow(session(), before, '保存文件')).toBeDefined();
    xdotool('key', 'Escape');
    expect(await cancelled).toEqual({ ok: true, value: { kind: 'cancelled' } });
  });

  it('carries 64 MiB through the bridge and refuses more without a dialog', async () => {
    const before = saveWindows();
    const pending = startSave(session(), 'big.bin', 'const b = new Uint8Array(67108864); for (let i = 0; i < b.length; i += 4096) b[i] = i / 4096; b[b.length - 1] = 7; return b;');
    expect(await focusNewWindow(session(), before, '保存文件')).toBeDefined();
    xdotool('key', 'Home');
    xdotool('type', '--delay', '20', `${folder}/`);
    xdotool('key', 'Return');
    expect(await pending).toMatchObject({ ok: true, value: { kind: 'saved' } });
    const written = readFileSync(join(folder, 'big.bin'));
    expect(written.length).toBe(67_108_864);
    expect([written[4096], written[written.length - 1]]).toEqual([1, 7]);

    const tooLarge = await startSave(session(), 'big.bin', 'return new Uint8Array(67108865);');
    expect(tooLarge).toEqual({ ok: false, error: 'EXPORT_TOO_LARGE' });
    const tooLong = await session().executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__NODERA_HOST__.invoke('save_atomically', { request: { suggestedName: 'x', bytesBase64: 'A'.repeat(89478489) } })
         .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
    );
    expect(tooLong).toEqual({ ok: false, error: 'EXPORT_TOO_LARGE' });
    expect(await session().invoke('save_atomically', { request: { suggestedName: 'x', bytesBase64: 'QQ=' } })).toEqual({ ok: false, error: 'EXPORT_ENCODING_INVALID' });
    await sleep(500);
    expect(saveWindows().filter((id) => !before.includes(id))).toEqual([]);
  });

  it('reads files only through handles its own import dialog issued', async () => {
    const file = join(folder, 'MAP.XMIND');
    writeFileSync(file, 'PK\u0003\u0004');
    const before = saveWindows();
    const chosen = session().invoke('choose_import_file');
    expect(await focusNewWindow(session(), before, '导入青藤思维图文档')).toBeDefined();
    xdotool('key', 'ctrl+l');
    xdotool('type', '--delay', '20', file);
    xdotool('key', 'Return');
    const answer = (await chosen) as { ok: true; value: { fileName: string; size: number; handle: string } };
    expect(answer.value).toMatchObject({ fileName: 'MAP.XMIND', size: statSync(file).size });
    expect(await session().invoke('read_import_file', { handle: answer.value.handle })).toEqual({ ok: true, value: Buffer.from('PK\u0003\u0004').toString('base64') });
    expect(await session().invoke('read_import_file', { handle: answer.value.handle })).toEqual({ ok: false, error: 'IMPORT_HANDLE_UNKNOWN' });
    expect(await session().invoke('read_import_file', { handle: file })).toEqual({ ok: false, error: 'IMPORT_HANDLE_UNKNOWN' });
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
      expect(await session.execute<string>('return document.querySelector(".import-title").textContent')).toBe('检查后导入');
      await session.click('.import-dialog .import-confirm');
      await session.waitFor<string | null>('return document.querySelector(".import-dialog .import-file")?.textContent ?? null', (name) => name === 'second.opml', 20_000);
      expect(await session.execute<string>('return document.querySelector(".import-title").textContent')).toBe('无法导入');
      expect(await session.execute<string>('return new URL(location.href).searchParams.get("doc")')).toMatch(/^doc-/);
      expect(await session.invoke('take_pending_open_files')).toEqual({ ok: true, value: [] });
      expect(await fileShown()).toBe('second.opml');
    } finally {
      await session.stop();
    }
  });
});
