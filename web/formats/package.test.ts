import { describe, expect, it } from 'vitest';
import { zipSync } from 'fflate';
import type { Document } from '../model/index';
import { sampleDocument, samplePictureUrl } from '../samples/index';
import { buildZip, readZipEntries } from '../test-fixtures/zip-builder';
import { IMPORT_LIMITS } from './import-limits';
import { packPackage, writeJson } from './package-writer';
import { readJson } from './read-json';
import { readPackage } from './read-package';

const text = (value: string) => new TextEncoder().encode(value);
const NOW = new Date('2026-03-01T08:00:00.000Z');

/** The notes sample with its two pictures' bytes, decoded from the sample's data addresses. */
function notesWithPictures(): { document: Document; assets: Map<string, Uint8Array> } {
  const document = sampleDocument('sample-notes')!;
  const assets = new Map<string, Uint8Array>();
  for (const asset of document.assets) {
    const url = samplePictureUrl(asset.id)!;
    assets.set(asset.path, Uint8Array.from(atob(url.slice(url.indexOf(',') + 1)), (c) => c.charCodeAt(0)));
  }
  return { document, assets };
}

async function packed(document: Document, assets: Map<string, Uint8Array>): Promise<Uint8Array> {
  const result = await packPackage(document, { assets });
  if (!result.ok) throw new Error(result.message);
  return result.bytes;
}

/** Rewrites an archive: the entries of `bytes`, changed by `edit`, written anew. */
function rewritten(bytes: Uint8Array, edit: (entries: { name: string; data: Uint8Array }[]) => { name: string; data: Uint8Array }[]): Uint8Array {
  const entries = readZipEntries(bytes).map((entry) => ({ name: entry.name, data: entry.data }));
  return buildZip(edit(entries));
}

describe('package writer and reader', () => {
  it('round-trips a document and its pictures byte for byte, in the package order', async () => {
    const { document, assets } = notesWithPictures();
    const bytes = await packed(document, assets);
    const entries = readZipEntries(bytes);
    expect(entries.map((entry) => entry.name)).toEqual(['document.json', ...document.assets.map((asset) => asset.path)]);
    expect(entries.every((entry) => entry.method === 8)).toBe(true);
    const json = new TextDecoder().decode(entries[0]!.data);
    expect(json).toBe(writeJson(document));
    expect(json.endsWith('}\n') && !json.endsWith('\n\n')).toBe(true);
    expect(json.split('\n')[1]).toBe('  "format": "nodera",');

    const result = await readPackage(bytes, { fileName: 'notes.nodera', now: NOW });
    if (!result.ok) throw new Error(JSON.stringify(result.report.issues));
    expect(result.document).toEqual(document);
    expect([...result.assets]).toEqual([...assets]);
    expect(result.original).toEqual({ bytes, retained: true, fileName: 'notes.nodera' });
    expect(result.report).toMatchObject({
      sourceFormat: 'nodera-package',
      converterVersion: '0.1.0-draft',
      createdAt: NOW.toISOString(),
      detectedVersion: '0.1.0',
      counts: { sheets: document.sheets.length, assets: 2 },
    });
    expect(result.report.issues.map((issue) => issue.code)).toEqual(['o16-extensions-only']);
  });

  it('refuses missing, short or altered asset bytes unless allowed, and then writes only what it has', async () => {
    const { document, assets } = notesWithPictures();
    const [first, second] = document.assets;
    expect(await packPackage(document, { assets: new Map([[first!.path, assets.get(first!.path)!]]) })).toEqual({
      ok: false,
      code: 'asset-missing',
      message: `缺少资源字节：${second!.path}；完整导出需提供资源或显式允许带缺失说明导出`,
    });
    const altered = new Map(assets);
    altered.set(first!.path, assets.get(first!.path)!.map((byte, i) => (i === 40 ? byte ^ 1 : byte)));
    expect(await packPackage(document, { assets: altered })).toMatchObject({ code: 'asset-hash-mismatch', message: `资源哈希不符：${first!.path}` });
    altered.set(first!.path, assets.get(first!.path)!.subarray(1));
    expect(await packPackage(document, { assets: altered })).toMatchObject({ code: 'asset-size-mismatch' });
    const lenient = await packPackage(document, { assets: [], allowMissingAssets: true });
    expect(lenient.ok && readZipEntries(lenient.bytes).map((entry) => entry.name)).toEqual(['document.json']);
    const invalid = await packPackage({ ...document, sheets: [] });
    expect(invalid).toMatchObject({ ok: false, code: 'FORMAT_INVALID' });
    expect(!invalid.ok && invalid.message.startsWith('快照未通过校验：')).toBe(true);
  });

  it('reports extra entries from the listing without reading them: a corrupt extension entry does not sink the package', async () => {
    const { document, assets } = notesWithPictures();
    const good = await packed(document, assets);
    const entries = readZipEntries(good).map((entry) => ({ name: entry.name, data: entry.data }));
    const bytes = buildZip([
      ...entries,
      { name: 'assets/abc.png', data: text('orphan') },
      { name: 'notes.txt', data: text('hi') },
      // Declares far more than the limit and carries a wrong CRC: never extracted, only listed.
      { name: 'extensions/blob.bin', data: text('x'), size: 300 * 1024 * 1024, crc: 5 },
    ]);
    const result = await readPackage(bytes, { fileName: 'extra.nodera' });
    expect(result.ok).toBe(true);
    expect(result.report.issues.map((issue) => [issue.severity, issue.code, issue.sourcePath])).toEqual([
      ['info', 'o16-extensions-only', undefined],
      ['content', 'orphan-asset-file', 'assets/abc.png'],
      ['content', 'unexpected-archive-entry', 'notes.txt'],
      ['info', 'extension-blob-retained', 'extensions/blob.bin'],
    ]);
  });

  it('lists every damaged asset before failing', async () => {
    const { document, assets } = notesWithPictures();
    const [first, second] = document.assets;
    const bytes = rewritten(await packed(document, assets), (entries) =>
      entries.filter((entry) => entry.name !== second!.path).map((entry) => (entry.name === first!.path ? { ...entry, data: entry.data.subarray(2) } : entry)),
    );
    const result = await readPackage(bytes);
    expect(result).toMatchObject({ ok: false, code: 'asset-size-mismatch' });
    expect(result.report.issues.filter((issue) => issue.severity === 'blocking').map((issue) => [issue.code, issue.message, issue.sourcePath])).toEqual([
      ['asset-size-mismatch', `资源长度不符：期望 ${first!.sizeBytes}，实际 ${first!.sizeBytes - 2}`, first!.path],
      ['asset-missing', `清单资源缺失：${second!.path}`, second!.path],
    ]);
  });

  it.each([
    ['no document.json', buildZip([{ name: 'a.txt', data: text('x') }]), 'missing-document-json', '原生包缺少 document.json', 'document.json'],
    ['document.json in GBK', buildZip([{ name: 'document.json', data: new Uint8Array([0x7b, 0xc4, 0xe3, 0x7d]) }]), 'FORMAT_INVALID', 'document.json 不是有效的 UTF-8 编码', 'document.json'],
    ['a repeated key', buildZip([{ name: 'document.json', data: text('{"sheets":[{"id":"a","id":"b"}]}') }]), 'FORMAT_INVALID', '对象含重复键 "id"', 'document.json/sheets/0/id'],
    ['an unsafe entry', buildZip([{ name: '../document.json', data: text('{}') }]), 'archive-unsafe-path', '拒绝非法归档路径 ../document.json', undefined],
    ['not a ZIP at all', text('<map version="1.0.1"></map>'), 'format-mismatch', '探测为 freemind，不能按原生包读取', undefined],
  ])('fails on %s with a blocking entry', async (_, bytes, code, message, sourcePath) => {
    const result = await readPackage(bytes, { fileName: 'x.nodera' });
    expect(result).toMatchObject({ ok: false, code });
    expect(result.report.issues[0]).toEqual({ severity: 'blocking', code, message, action: 'abort', recoverable: false, ...(sourcePath ? { sourcePath } : {}) });
    expect(result.original.bytes).toBe(bytes);
  });

  it('checks the document: version, schema, node count, depth and unpaired surrogates', async () => {
    const { document } = notesWithPictures();
    const cases: [Document | Record<string, unknown>, Partial<typeof IMPORT_LIMITS>, string, string | undefined][] = [
      [{ ...document, formatVersion: '9.0.0' }, {}, 'FORMAT_VERSION_UNSUPPORTED', '/formatVersion'],
      [{ ...document, title: 7 }, {}, 'FORMAT_INVALID', '/title'],
      [{ ...document, title: 'a\uD800b' }, {}, 'FORMAT_INVALID', '/title'],
      [document, { maxNodes: 3 }, 'too-many-nodes', undefined],
      [document, { maxDepth: 2 }, 'too-deep', '/sheets/0'],
    ];
    for (const [value, limits, code, sourcePath] of cases) {
      const bytes = text(JSON.stringify(value));
      const result = readJson(bytes, { limits: { ...IMPORT_LIMITS, ...limits } });
      expect(result, code).toMatchObject({ ok: false, code });
      expect(result.report.issues[0]!.sourcePath, code).toBe(sourcePath);
    }
  });

  it('reads the JSON form with a byte-order mark and notes assets it cannot carry', () => {
    const { document } = notesWithPictures();
    const bytes = new Uint8Array([0xef, 0xbb, 0xbf, ...text(writeJson(document))]);
    const result = readJson(bytes, { fileName: 'notes.nodera.json' });
    expect(result).toMatchObject({ ok: true, format: 'nodera-json', document });
    expect(result.report.issues.map((issue) => issue.code)).toEqual(['o16-extensions-only', 'json-assets-not-embedded']);
    expect(readJson(new Uint8Array([0x7b, 0xff]))).toMatchObject({ ok: false, report: { issues: [{ message: '文档不是有效的 UTF-8 编码', sourcePath: '/' }] } });
  });

  it('reads a package written by another ZIP writer', async () => {
    const { document, assets } = notesWithPictures();
    const bytes = zipSync({ 'document.json': text(JSON.stringify(document)), ...Object.fromEntries(assets) }, { level: 0 });
    expect(await readPackage(bytes)).toMatchObject({ ok: true, document });
  });
});
