// The one entry of every import: detect the file's format, then hand it to that format's reader.
// Readers are looked up in a table keyed by format; a format whose importer is not part of this
// build is refused with a blocking entry naming it, never answered with an empty document.

import type { IdGenerator } from '../model/index';
import { DETECTION_HEAD_BYTES, detectFormat, refineDetection } from './detect-format';
import { IMPORT_LIMITS, type ImportLimits } from './import-limits';
import { blockingIssue, failedImport, newReport, type ImportResult, type SourceFormat } from './import-report';
import { readJson } from './read-json';
import { readPackage } from './read-package';

/** How an import runs: the file's name, limits, id generator, time, a forced format, and how Markdown builds its tree. */
export interface ImportOptions {
  fileName?: string;
  limits?: ImportLimits;
  ids?: IdGenerator;
  now?: Date;
  format?: SourceFormat;
  markdownMode?: 'headings' | 'list';
}

/** A reader of one source format. */
export type FormatReader = (bytes: Uint8Array, options: ImportOptions) => ImportResult | Promise<ImportResult>;

/** The reader of each format this build can import. */
const READERS: Partial<Record<SourceFormat, FormatReader>> = {
  'nodera-package': readPackage,
  'nodera-json': readJson,
};

/** How the formats without a reader are named to the user. */
const FORMAT_NAMES: Partial<Record<SourceFormat, string>> = {
  markdown: 'Markdown',
  opml: 'OPML',
  freemind: 'FreeMind',
  xmind: 'XMind',
};

/** Detects the format of a file and reads it; never throws for bad input. */
export async function importFile(bytes: Uint8Array, options: ImportOptions = {}): Promise<ImportResult> {
  const limits = options.limits ?? IMPORT_LIMITS;
  const fileName = options.fileName ?? '';
  const now = options.now ?? new Date();
  let format = options.format;
  let reasons: string[] = [];
  if (format === undefined) {
    const detection = refineDetection(bytes, detectFormat(bytes.subarray(0, DETECTION_HEAD_BYTES), fileName), limits);
    format = detection.format;
    reasons = detection.reasons;
  }
  const original = { bytes, retained: true as const, fileName };
  const reader = READERS[format];
  if (reader) return reader(bytes, { ...options, fileName, limits, now });
  const report = newReport(format, now);
  if (format === 'unknown') {
    report.issues.push(blockingIssue('format-unknown', `无法识别格式（探测：${reasons.length > 0 ? reasons.join('; ') : '无'}）`));
  } else {
    report.issues.push(blockingIssue('importer-unavailable', `此版本尚不能导入 ${FORMAT_NAMES[format] ?? format} 文件，未创建文档`));
  }
  return failedImport(format, report, original, 'format-unknown');
}
