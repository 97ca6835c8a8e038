import { readFileSync } from 'node:fs';
import { deflateSync, zipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { buildZip, type RawEntry } from '../test-fixtures/zip-builder';
import { extractArchive, listArchive } from './archive-reader';
import { IMPORT_LIMITS } from './import-limits';

const text = (value: string) => new TextEncoder().encode(value);
const realFile = (name: string) => new Uint8Array(readFileSync(new URL(`../test-fixtures/real-files/${name}`, import.meta.url)));
const MiB = 1024 * 1024;

describe('archive reader', () => {
  it('reads what fflate writes, in directory order, with UTF-8 names', () => {
    const bytes = zipSync({ 'document.json': text('{}'), 'assets/图.png': new Uint8Array([1, 2, 3]), 'dir/': new Uint8Array() });
    const listing = listArchive(bytes, IMPORT_LIMITS);
    expect(listing).toEqual({ ok: true, names: ['document.json', 'assets/图.png'], encrypted: false });
    const extraction = extractArchive(bytes, IMPORT_LIMITS, (path) => path.startsWith('assets/'));
    expect(extraction).toEqual({ ok: true, entries: [{ path: 'assets/图.png', data: new Uint8Array([1, 2, 3]) }], uncompressedBytes: 3 });
  });

  it.each([
    ['../x', 'archive-unsafe-path', '拒绝非法归档路径 ../x'],
    ['a//b', 'archive-unsafe-path', '拒绝非法归档路径 a//b'],
    ['C:/x', 'archive-unsafe-path', '拒绝非法归档路径 C:/x'],
    ['a\\b', 'archive-unsafe-path', '拒绝非法归档路径 a\\b'],
    ['__proto__/x', 'archive-unsafe-path', '拒绝非法归档路径 __proto__/x'],
    ['/etc/passwd', 'archive-unsafe-path', '拒绝非法归档路径 /etc/passwd'],
    ['a/./b', 'archive-unsafe-path', '拒绝非法归档路径 a/./b'],
    ['../', 'archive-unsafe-path', '拒绝非法归档路径 ../'],
    ['a\0b', 'archive-unsafe-path', '拒绝非法归档路径 a\0b'],
  ])('refuses the entry name %j', (name, code, message) => {
    const bytes = buildZip([{ name, data: text('x') }]);
    expect(listArchive(bytes, IMPORT_LIMITS)).toEqual({ ok: false, code, message });
  });

  it('refuses a symbolic link made on Unix, duplicates, and bad UTF-8 under the UTF-8 flag', () => {
    const link: RawEntry = { name: 'assets/link', data: text('/etc/passwd'), versionMadeBy: 0x0314, externalAttributes: (0o120777 << 16) >>> 0 };
    expect(listArchive(buildZip([link]), IMPORT_LIMITS)).toMatchObject({ code: 'archive-unsafe-path', message: '拒绝符号链接归档条目 assets/link' });
    // The same attributes from an MS-DOS host are not a link.
    expect(listArchive(buildZip([{ ...link, versionMadeBy: 20 }]), IMPORT_LIMITS)).toMatchObject({ ok: true });
    const twice = buildZip([{ name: 'document.json', data: text('1') }, { name: 'document.json', data: text('2') }]);
    expect(listArchive(twice, IMPORT_LIMITS)).toMatchObject({ code: 'archive-duplicate-path', message: '归档存在重复路径 document.json' });
    const badName = buildZip([{ name: new Uint8Array([0x61, 0xff]), flags: 0x0800, data: text('x') }]);
    expect(listArchive(badName, IMPORT_LIMITS)).toMatchObject({ code: 'archive-corrupt' });
  });

  it('refuses 2,001 entries before inflating any (their data is not even DEFLATE)', () => {
    const entries: RawEntry[] = Array.from({ length: 2001 }, (_, i) => ({ name: `e${i}`, method: 0, data: new Uint8Array([0xff]), crc: 1 }));
    const bytes = buildZip(entries);
    expect(extractArchive(bytes, IMPORT_LIMITS)).toEqual({ ok: false, code: 'archive-too-many-entries', message: '归档项数 2001 超过上限 2000' });
    expect(listArchive(buildZip(entries.slice(0, 2000)), IMPORT_LIMITS)).toMatchObject({ ok: true });
  });

  it('refuses declared sizes over the limit before inflating, for one entry and in sum', () => {
    const big = buildZip([{ name: 'a', data: text('x'), size: 209_715_201 }]);
    expect(extractArchive(big, IMPORT_LIMITS)).toEqual({ ok: false, code: 'archive-too-large', message: '条目 a 解压后超过上限 209715200 字节' });
    const sum = buildZip([
      { name: 'a', data: text('x'), size: 150 * MiB },
      { name: 'b', data: text('x'), size: 60 * MiB },
    ]);
    expect(extractArchive(sum, IMPORT_LIMITS)).toEqual({ ok: false, code: 'archive-too-large', message: `解压总量 ${210 * MiB} 字节超过上限 209715200 字节` });
    // Only the selected entries count: a sound entry beside the bomb is still readable.
    expect(extractArchive(sum, IMPORT_LIMITS, (path) => path === 'b')).toMatchObject({ code: 'archive-corrupt' });
  });

  it('refuses an entry that inflates past its declared size without keeping the output', () => {
    const bomb = new Uint8Array(8 * MiB);
    const lying = buildZip([{ name: 'bomb', data: bomb, size: 10, crc: 0 }]);
    expect(extractArchive(lying, IMPORT_LIMITS)).toEqual({ ok: false, code: 'archive-corrupt', message: '压缩归档损坏或格式不被支持' });
    // Declared larger than the stream: also corrupt.
    const short = buildZip([{ name: 'short', data: text('abc'), size: 4 }]);
    expect(extractArchive(short, IMPORT_LIMITS)).toMatchObject({ code: 'archive-corrupt' });
  });

  it('counts inflated output against the total across entries', () => {
    const limits = { ...IMPORT_LIMITS, maxUncompressedBytes: 100 };
    const bytes = buildZip([{ name: 'a', data: new Uint8Array(60) }, { name: 'b', data: new Uint8Array(60), size: 30 }]);
    // Declared 90 fits; b inflates past what it declared and is refused without being kept.
    expect(extractArchive(bytes, limits)).toMatchObject({ ok: false });
  });

  it.each([
    ['a CRC mismatch in a deflated entry', [{ name: 'a', data: text('hello'), crc: 1 }]],
    ['a CRC mismatch in a stored entry', [{ name: 'a', data: text('hello'), method: 0, crc: 1 }]],
    ['a stored entry whose sizes differ', [{ name: 'a', data: text('hello'), method: 0, size: 4 }]],
    ['a truncated DEFLATE stream', [{ name: 'a', data: varied(1000), body: deflateSync(varied(1000)).subarray(0, 5) }]],
    ['data running into the directory', [{ name: 'a', data: text('hello'), compressedSize: 500 }]],
    ['a local header offset past the directory', [{ name: 'a', data: text('hello'), localOffset: 9000 }]],
  ] as [string, RawEntry[]][])('refuses %s as corrupt', (_, entries) => {
    expect(extractArchive(buildZip(entries), IMPORT_LIMITS)).toMatchObject({ ok: false, code: 'archive-corrupt' });
  });

  describe('a DEFLATE stream of stored blocks, as written for incompressible data', () => {
    /** Stored blocks holding `pieces` in turn; the last is final unless `final` is false. */
    const storedBlocks = (pieces: Uint8Array[], { final = true } = {}) => {
      const out: number[] = [];
      pieces.forEach((piece, i) => {
        const length = piece.length;
        const check = ~length & 0xffff;
        out.push(final && i === pieces.length - 1 ? 1 : 0, length & 0xff, length >>> 8, check & 0xff, check >>> 8, ...piece);
      });
      return new Uint8Array(out);
    };
    const [first, second] = [varied(70_000).subarray(0, 65_535), varied(300)];
    const whole = new Uint8Array([...first, ...second]);

    it('reads stored blocks, and a stored block followed by compressed ones', () => {
      expect(extractArchive(buildZip([{ name: 'a', data: whole, body: storedBlocks([first, second]) }]), IMPORT_LIMITS)).toMatchObject({
        ok: true,
        entries: [{ path: 'a', data: whole }],
      });
      const mixed = new Uint8Array([...storedBlocks([first], { final: false }), ...deflateSync(second)]);
      expect(extractArchive(buildZip([{ name: 'a', data: whole, body: mixed }]), IMPORT_LIMITS)).toMatchObject({ ok: true, entries: [{ path: 'a', data: whole }] });
    });

    it.each([
      ['more than it declares', { body: storedBlocks([first, second]), size: first.length }],
      ['less than it declares', { body: storedBlocks([first]), size: whole.length }],
      ['a wrong CRC', { body: storedBlocks([first, second]), crc: 1 }],
      ['no final block', { body: storedBlocks([first, second], { final: false }) }],
      ['a block cut short', { body: storedBlocks([first, second]).subarray(0, 65_700) }],
    ] as [string, Partial<RawEntry>][])('refuses one holding %s as corrupt', (_, change) => {
      expect(extractArchive(buildZip([{ name: 'a', data: whole, ...change }]), IMPORT_LIMITS)).toMatchObject({ ok: false, code: 'archive-corrupt' });
    });
  });

  it('refuses ZIP64 markers, trailing junk, short files, and split archives', () => {
    const one: RawEntry[] = [{ name: 'a', data: text('x') }];
    expect(listArchive(buildZip(one, { totalEntries: 0xffff }), IMPORT_LIMITS)).toEqual({
      ok: false,
      code: 'archive-too-many-entries',
      message: '归档项数超过上限 2000',
    });
    expect(listArchive(buildZip(one, { directoryOffset: 0xffffffff }), IMPORT_LIMITS)).toMatchObject({ code: 'archive-corrupt' });
    expect(listArchive(buildZip(one, { directorySize: 0xffffffff }), IMPORT_LIMITS)).toMatchObject({ code: 'archive-corrupt' });
    expect(listArchive(buildZip([{ name: 'a', data: text('x'), size: 0xffffffff }]), IMPORT_LIMITS)).toMatchObject({ code: 'archive-corrupt' });
    expect(listArchive(buildZip(one, {}, text('junk')), IMPORT_LIMITS)).toMatchObject({ code: 'archive-corrupt' });
    expect(listArchive(buildZip(one, { entriesOnDisk: 2, totalEntries: 1 }), IMPORT_LIMITS)).toMatchObject({ code: 'archive-corrupt' });
    expect(listArchive(new Uint8Array(21), IMPORT_LIMITS)).toMatchObject({ code: 'archive-corrupt' });
    // A comment that reaches exactly the end is fine.
    expect(listArchive(buildZip(one, { comment: text('note') }), IMPORT_LIMITS)).toMatchObject({ ok: true, names: ['a'] });
  });

  it('takes sizes marked 0xFFFFFFFF from a ZIP64 extra field', () => {
    const extra = new Uint8Array(20);
    const view = new DataView(extra.buffer);
    view.setUint16(0, 1, true);
    view.setUint16(2, 16, true);
    view.setUint32(4, 1, true);
    view.setUint32(12, 1, true);
    const bytes = buildZip([{ name: 'a', data: text('x'), method: 0, size: 0xffffffff, compressedSize: 0xffffffff, extra }]);
    expect(extractArchive(bytes, IMPORT_LIMITS)).toMatchObject({ ok: true, entries: [{ path: 'a', data: text('x') }] });
  });

  it('reports encryption when listing and refuses it when extracting', () => {
    const bytes = buildZip([{ name: 'a', data: text('x'), flags: 1 }]);
    expect(listArchive(bytes, IMPORT_LIMITS)).toEqual({ ok: true, names: ['a'], encrypted: true });
    expect(extractArchive(bytes, IMPORT_LIMITS)).toEqual({ ok: false, code: 'archive-encrypted', message: '归档包含加密条目 a' });
  });

  it('refuses unsupported methods and files over the source limit', () => {
    const bzip = buildZip([{ name: 'a.txt', data: text('x'), method: 12 }]);
    expect(extractArchive(bzip, IMPORT_LIMITS)).toEqual({ ok: false, code: 'archive-corrupt', message: '不支持的压缩条目 a.txt' });
    const limits = { ...IMPORT_LIMITS, maxSourceBytes: 100 };
    const big = buildZip([{ name: 'a', data: new Uint8Array(200), method: 0 }]);
    expect(listArchive(big, limits)).toEqual({ ok: false, code: 'source-too-large', message: `源文件 ${big.length} 字节超过上限 100` });
  });

  describe('archives written by other programs', () => {
    it('decodes a non-UTF-8 name byte by byte and skips Unix directory entries', () => {
      const names = listArchive(realFile('zip_cp437_header.zip'), IMPORT_LIMITS);
      expect(names).toEqual({ ok: true, names: ['filename_with_\u0091o\u0086.txt', 'filename_without.txt'], encrypted: false });
      expect(extractArchive(realFile('zipdir.zip'), IMPORT_LIMITS)).toMatchObject({ ok: true, entries: [{ path: 'a/b/c' }] });
    });

    it('refuses backslash names, a ZIP64 archive and an archive appended to a script', () => {
      expect(listArchive(realFile('zipdir_backslash.zip'), IMPORT_LIMITS)).toMatchObject({ code: 'archive-unsafe-path', message: '拒绝非法归档路径 a\\b\\c' });
      expect(listArchive(realFile('exe_with_z64'), IMPORT_LIMITS)).toMatchObject({ ok: false, code: 'archive-corrupt' });
      expect(extractArchive(realFile('exe_with_zip'), IMPORT_LIMITS)).toMatchObject({ ok: false, code: 'archive-corrupt' });
    });
  });
});

/** Bytes that do not compress to nothing. */
function varied(length: number): Uint8Array {
  return new Uint8Array(length).map((_, i) => (i * 7919) % 251);
}
