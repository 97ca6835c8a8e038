// The import report every importer fills: entries with their severity and action, the counts of the
// result, and how an importer stops at its first blocking entry.

import { defaultIdGenerator, formatTimestamp } from '../model';
import type { Clock, Document, IdGenerator } from '../model';

/** How much an entry matters: blocking fails the import, the rest only inform. */
export type ReportSeverity = 'blocking' | 'content' | 'visual' | 'info';

/** What the user is asked to do about an entry. */
export type ReportAction = 'abort' | 'review' | 'none' | 'drop';

/** The formats a report can name as its source. */
export type SourceFormat = 'nodera-package' | 'nodera-json' | 'markdown' | 'opml' | 'freemind' | 'xmind' | 'unknown';

/** One entry of an import report. */
export interface ReportEntry {
  severity: ReportSeverity;
  code: string;
  message: string;
  action: ReportAction;
  recoverable: boolean;
  sourcePath?: string;
  targetNodeId?: string;
}

/** What an import found and changed, shown before the user confirms. */
export interface ImportReport {
  sourceFormat: SourceFormat;
  converterVersion: string;
  createdAt: string;
  counts: { sheets: number; nodes: number; assets: number };
  issues: ReportEntry[];
  detectedVersion?: string;
}

/** The version of the converters written into every report. */
export const CONVERTER_VERSION = '0.1.0-draft';

/** The limits every importer enforces. */
export interface ImportLimits {
  maxSourceBytes: number;
  maxUncompressedBytes: number;
  maxArchiveEntries: number;
  maxNodes: number;
  maxDepth: number;
}

/** The limits used unless a caller passes others. */
export const DEFAULT_IMPORT_LIMITS: Readonly<ImportLimits> = Object.freeze({
  maxSourceBytes: 52_428_800,
  maxUncompressedBytes: 209_715_200,
  maxArchiveEntries: 2000,
  maxNodes: 20_000,
  maxDepth: 256,
});

/** What a caller may tell an importer. */
export interface ImportOptions {
  fileName?: string;
  limits?: Partial<ImportLimits>;
  ids?: IdGenerator;
  now?: Clock;
}

/** An importer's answer; the pipeline adds the retained original and the (empty) assets. */
export type ImporterResult =
  | { ok: true; format: SourceFormat; document: Document; report: ImportReport }
  | { ok: false; format: SourceFormat; report: ImportReport; code: string };

/** Where an entry points: a place in the source and the node it concerns. */
export interface EntryPlace {
  sourcePath?: string;
  targetNodeId?: string;
}

/** Thrown by `ReportLog.stop` to unwind an importer after its blocking entry. */
export class ImportStopped extends Error {
  constructor(readonly failureCode: string) {
    super(failureCode);
  }
}

/** The entries of one import, in the order they were found. */
export class ReportLog {
  readonly issues: ReportEntry[] = [];

  /** Adds a non-blocking entry. */
  add(severity: Exclude<ReportSeverity, 'blocking'>, code: string, message: string, action: ReportAction, place: EntryPlace = {}): void {
    this.issues.push({ severity, code, message, action, recoverable: true, ...place });
  }

  /** Adds a blocking entry without stopping (for problems listed together). */
  block(code: string, message: string, sourcePath?: string): void {
    this.issues.push({
      severity: 'blocking',
      code,
      message,
      action: 'abort',
      recoverable: false,
      ...(sourcePath === undefined ? {} : { sourcePath }),
    });
  }

  /** Adds a blocking entry and stops the import; the import fails with `failureCode` (the entry's code unless given). */
  stop(code: string, message: string, sourcePath?: string, failureCode = code): never {
    this.block(code, message, sourcePath);
    throw new ImportStopped(failureCode);
  }

  /** The code of the first blocking entry, if any. */
  firstBlockingCode(): string | undefined {
    return this.issues.find((entry) => entry.severity === 'blocking')?.code;
  }
}

/** Stops with `source-too-large` when the source is bigger than the limit allows. */
export function checkSourceSize(log: ReportLog, byteLength: number, limits: ImportLimits): void {
  if (byteLength > limits.maxSourceBytes) {
    log.stop('source-too-large', `源文件 ${byteLength} 字节超过上限 ${limits.maxSourceBytes}`);
  }
}

function countNodes(document: Document): number {
  return document.sheets.reduce((sum, sheet) => sum + sheet.nodes.length, 0);
}

/** What an importer's body works with: the log, the limits, the id source and the import time. */
export interface ImportContext {
  log: ReportLog;
  limits: ImportLimits;
  ids: IdGenerator;
  /** The import time, written as `createdAt` of the report and the document. */
  at: string;
  fileName: string | null;
  /** Set by the body to fill the report's `detectedVersion`. */
  detectedVersion?: string;
}

/**
 * Runs an importer's body and wraps its outcome: a document makes a success, a stop a failure with
 * the first blocking code, or `fallbackCode` when the body failed without one.
 */
export function runImporter(
  format: SourceFormat,
  options: ImportOptions,
  fallbackCode: string,
  body: (context: ImportContext) => Document | null,
): ImporterResult {
  const context: ImportContext = {
    log: new ReportLog(),
    limits: { ...DEFAULT_IMPORT_LIMITS, ...options.limits },
    ids: options.ids ?? defaultIdGenerator,
    at: formatTimestamp((options.now ?? Date.now)()),
    fileName: options.fileName ?? null,
  };
  let document: Document | null = null;
  let stoppedWith: string | undefined;
  try {
    document = body(context);
  } catch (error) {
    if (!(error instanceof ImportStopped)) throw error;
    stoppedWith = error.failureCode;
  }
  const blocking = stoppedWith ?? context.log.firstBlockingCode();
  const succeeded = document !== null && blocking === undefined;
  const report: ImportReport = {
    sourceFormat: format,
    converterVersion: CONVERTER_VERSION,
    createdAt: context.at,
    counts:
      succeeded && document
        ? { sheets: document.sheets.length, nodes: countNodes(document), assets: 0 }
        : { sheets: 0, nodes: 0, assets: 0 },
    issues: context.log.issues,
    ...(context.detectedVersion === undefined ? {} : { detectedVersion: context.detectedVersion }),
  };
  if (succeeded && document) return { ok: true, format, document, report };
  return { ok: false, format, report, code: blocking ?? fallbackCode };
}
