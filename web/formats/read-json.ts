// Reading the single-file JSON form of a document: the document without its attachment bytes.

import { readDocumentText } from './document-text';
import { IMPORT_LIMITS, type ImportLimits } from './import-limits';
import { blockingIssue, countInto, failedImport, newReport, noteIssue, type ImportResult, type RetainedOriginal } from './import-report';

/** What the native readers are told: the file's name, the limits and the time of the import. */
export interface NativeReadOptions {
  fileName?: string;
  limits?: ImportLimits;
  now?: Date;
}

/** Reads a `.nodera.json` file (or any JSON text of a document). */
export function readJson(bytes: Uint8Array, options: NativeReadOptions = {}): ImportResult {
  const limits = options.limits ?? IMPORT_LIMITS;
  const report = newReport('nodera-json', options.now ?? new Date());
  const original: RetainedOriginal = { bytes, retained: true, fileName: options.fileName ?? '' };
  if (bytes.length > limits.maxSourceBytes) {
    report.issues.push(blockingIssue('source-too-large', `源文件 ${bytes.length} 字节超过上限 ${limits.maxSourceBytes}`));
    return failedImport('nodera-json', report, original, 'source-too-large');
  }
  const check = readDocumentText(bytes, { pathPrefix: '', notUtf8: '文档不是有效的 UTF-8 编码', notUtf8Path: '/' }, limits);
  report.issues.push(...check.issues);
  if (!check.document) return failedImport('nodera-json', report, original, 'FORMAT_INVALID');
  const document = check.document;
  if (document.assets.length > 0) {
    report.issues.push(
      noteIssue('content', 'json-assets-not-embedded', 'JSON 表达含资源清单但无附件字节；完整备份请使用原生包或 JSON 加资源目录', 'review'),
    );
  }
  countInto(report, document);
  report.detectedVersion = document.formatVersion;
  return { ok: true, format: 'nodera-json', document, report, original, assets: new Map() };
}
