// Writing a document as a `.nodera` package (document.json, then each asset whose bytes are at
// hand) and as the single-file JSON form. Nothing is written unless the document validates and,
// unless missing assets are allowed, every asset's bytes match their description.

import { zipSync, type Zippable } from 'fflate';
import { validateDocument, type Document } from '../model/index';
import { sha256Hex } from './sha256-hex';

/** Asset bytes by asset path: a map, or a list of {path, data}. */
export type PackageAssets = Map<string, Uint8Array> | readonly { path: string; data: Uint8Array }[];

/** The written package, or why nothing was written. */
export type PackResult = { ok: true; bytes: Uint8Array } | { ok: false; code: string; message: string };

/** The text of `document.json`: two-space indentation, fields in the document's own order, one final line feed. */
export function writeJson(document: Document): string {
  return `${JSON.stringify(document, null, 2)}\n`;
}

function assetMap(assets: PackageAssets | undefined): Map<string, Uint8Array> {
  if (!assets) return new Map();
  if (assets instanceof Map) return assets;
  return new Map(assets.map((asset) => [asset.path, asset.data]));
}

/** Writes the document and its assets' bytes as a package archive (DEFLATE level 6). */
export async function packPackage(document: Document, options: { assets?: PackageAssets; allowMissingAssets?: boolean } = {}): Promise<PackResult> {
  const validation = validateDocument(document);
  if (!validation.ok) {
    return { ok: false, code: 'FORMAT_INVALID', message: `快照未通过校验：${validation.issues.map((issue) => issue.message).join('; ')}` };
  }
  const bytes = assetMap(options.assets);
  // Built on a prototype-free object: entry names are paths, never property lookups.
  const entries = Object.create(null) as Zippable;
  entries['document.json'] = new TextEncoder().encode(writeJson(document));
  for (const asset of document.assets) {
    const data = bytes.get(asset.path);
    const problem =
      data === undefined
        ? { code: 'asset-missing', message: `缺少资源字节：${asset.path}；完整导出需提供资源或显式允许带缺失说明导出` }
        : data.length !== asset.sizeBytes
          ? { code: 'asset-size-mismatch', message: `资源长度不符：${asset.path}` }
          : (await sha256Hex(data)) !== asset.sha256
            ? { code: 'asset-hash-mismatch', message: `资源哈希不符：${asset.path}` }
            : undefined;
    if (problem && !options.allowMissingAssets) return { ok: false, ...problem };
    if (data !== undefined) entries[asset.path] = data;
  }
  try {
    return { ok: true, bytes: zipSync(entries, { level: 6, mtime: new Date() }) };
  } catch (error) {
    const text = error instanceof Error ? error.message : '';
    return { ok: false, code: 'zip-write-failed', message: text === '' ? 'ZIP 写出失败' : text };
  }
}
