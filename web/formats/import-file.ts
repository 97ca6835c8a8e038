// The one entry of every import: detect the file's format, then hand it to that format's reader.
// Readers are looked up in a table keyed by format; a format whose importer is not part of this
// build is refused with a blocking entry, never answered with an empty document.

import type { IdGenerator } from '../model/index';
import { DETECTION_HEAD_BYTES, detectFormat, refineDetection } from './detect-format';
import { IMPORT_LIMITS, type ImportLimits } from './import-limits';
import { blockingIssue, failedImport, newReport, type ImportResult, type SourceFormat } from './import-report';
import { readJson } from './read-json';
import { readPackage } from './read-package';
import { readFreeMind, readMarkdown, readOpml, readXmind } from './importer-readers';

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
  opml: readOpml,
  markdown: readMarkdown,
  freemind: readFreeMind,
  xmind: readXmind,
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
  const report = newReport(format, now);
  if (reader) {
    try {
      return await reader(bytes, { ...options, fileName, limits, now });
    } catch (error) {
      // A reader's own fault must not reach the caller as a crash: it is this file's failed import.
      report.issues.push(blockingIssue('import-failed', `导入时出错：${error instanceof Error ? error.message : String(error)}`));
      return failedImport(format, report, original, 'import-failed');
    }
  }
  report.issues.push(blockingIssue('format-unknown', `无法识别格式（探测：${reasons.length > 0 ? reasons.join('; ') : '无'}）`));
  return failedImport(format, report, original, 'format-unknown');
}
