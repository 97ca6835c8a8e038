// The readers of the formats written by other programs: each decodes the file (or opens its
// archive), runs its importer and answers the pipeline's result with the original kept beside it.
// A document imported from these formats carries no attachment bytes.

import { openArchive } from './archive-reader';
import { decodeText } from './decode-text';
import type { ImportOptions } from './import-file';
import { IMPORT_LIMITS, type ImportLimits } from './import-limits';
import type { ImporterOptions, ImporterResult, ImportResult } from './import-report';
import { importFreeMind } from './import-freemind';
import { importMarkdown } from './import-markdown';
import { importOpml } from './import-opml';
import { importXmind, type XmindSource } from './import-xmind';

/** The importer's options from the pipeline's. */
function importerOptions(options: ImportOptions): ImporterOptions {
  const importer: ImporterOptions = { limits: options.limits ?? IMPORT_LIMITS };
  if (options.fileName !== undefined) importer.fileName = options.fileName;
  if (options.ids !== undefined) importer.ids = options.ids;
  if (options.now !== undefined) {
    const time = options.now.getTime();
    importer.now = () => time;
  }
  return importer;
}

/** The pipeline's result of an importer's: the original bytes kept, no attachment bytes. */
function asImportResult(result: ImporterResult, bytes: Uint8Array, options: ImportOptions): ImportResult {
  const original = { bytes, retained: true as const, fileName: options.fileName ?? '' };
  return result.ok ? { ...result, original, assets: new Map() } : { ...result, original };
}

/** Reads an OPML outline. */
export function readOpml(bytes: Uint8Array, options: ImportOptions): ImportResult {
  return asImportResult(importOpml({ byteLength: bytes.length, decoded: decodeText(bytes, { xml: true }) }, importerOptions(options)), bytes, options);
}

/** Reads a Markdown text, by headings or by list as asked (the importer chooses when not asked). */
export function readMarkdown(bytes: Uint8Array, options: ImportOptions): ImportResult {
  const importer = options.markdownMode === undefined ? importerOptions(options) : { ...importerOptions(options), mode: options.markdownMode };
  return asImportResult(importMarkdown({ byteLength: bytes.length, decoded: decodeText(bytes) }, importer), bytes, options);
}

/** Reads a FreeMind map. */
export function readFreeMind(bytes: Uint8Array, options: ImportOptions): ImportResult {
  return asImportResult(importFreeMind({ byteLength: bytes.length, decoded: decodeText(bytes, { xml: true }) }, importerOptions(options)), bytes, options);
}

/** An XMind file as its importer reads it: listed and extracted by the hardened archive reader under the limits. */
export function xmindSource(bytes: Uint8Array, limits: ImportLimits): XmindSource {
  let archive: ReturnType<typeof openArchive> | undefined;
  const opened = () => (archive ??= openArchive(bytes, limits));
  return {
    byteLength: bytes.length,
    list: () => {
      const result = opened();
      return result.ok ? { ok: true, names: result.names, encrypted: result.encrypted } : result;
    },
    extract: (filter) => {
      const result = opened();
      return result.ok ? result.extract(filter) : result;
    },
    decodeXml: (entry) => decodeText(entry, { xml: true }),
  };
}

/** Reads an XMind workbook through the hardened archive reader. */
export function readXmind(bytes: Uint8Array, options: ImportOptions): ImportResult {
  return asImportResult(importXmind(xmindSource(bytes, options.limits ?? IMPORT_LIMITS), importerOptions(options)), bytes, options);
}
