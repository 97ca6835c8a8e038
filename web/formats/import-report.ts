// The import report: what an import found, entry by entry, with how serious each finding is and
// what the user should do about it; the result every reader and importer answers; and the log an
// importer fills, which stops it at its first blocking entry.

import { defaultIdGenerator, formatTimestamp, type Clock, type Document, type IdGenerator } from '../model/index';
import { IMPORT_LIMITS, type ImportLimits } from './import-limits';

/** The source formats an import can detect and read. */
export type SourceFormat = 'nodera-package' | 'nodera-json' | 'markdown' | 'opml' | 'freemind' | 'xmind' | 'unknown';

/** How serious a report entry is: blocking entries stop the import. */
export type ImportSeverity = 'blocking' | 'content' | 'visual' | 'info';

/** What the user should do about an entry. */
export type ImportAction = 'abort' | 'review' | 'none' | 'drop';

/** One finding of an import. */
export interface ImportIssue {
  severity: ImportSeverity;
  code: string;
  message: string;
  action: ImportAction;
  /** False exactly for blocking entries. */
  recoverable: boolean;
  /** Where in the source: "document.json/sheets/0", "line:12" … */
  sourcePath?: string;
  /** The created topic the entry concerns. */
  targetNodeId?: string;
}

/** The report of one import. */
export interface ImportReport {
  sourceFormat: SourceFormat;
  converterVersion: string;
  createdAt: string;
  counts: { sheets: number; nodes: number; assets: number };
  issues: ImportIssue[];
  detectedVersion?: string;
}

/** The source file, kept byte for byte beside every result. */
export interface RetainedOriginal {
  bytes: Uint8Array;
  retained: true;
  fileName: string;
}

/** What an import answers: a document with its report and asset bytes, or a failure with its report. */
export type ImportResult =
  | { ok: true; format: SourceFormat; document: Document; report: ImportReport; original: RetainedOriginal; assets: Map<string, Uint8Array> }
  | { ok: false; format: SourceFormat; report: ImportReport; original: RetainedOriginal; code: string };

/** The converter version every report carries. */
export const CONVERTER_VERSION = '0.1.0-draft';

/** The label shown for each severity. */
export const SEVERITY_LABELS: Readonly<Record<ImportSeverity, string>> = Object.freeze({
  blocking: '无法导入',
  content: '内容变化',
  visual: '外观变化',
  info: '提示',
});

/** The hint shown for each action ("none" and "drop" have none). */
export const ACTION_HINTS: Readonly<Record<ImportAction, string | null>> = Object.freeze({
  abort: '请检查原文件后重试，此项会阻止导入。',
  review: '导入后请核对这部分内容。',
  none: null,
  drop: null,
});

/** A blocking entry: the import fails. */
export function blockingIssue(code: string, message: string, sourcePath?: string, targetNodeId?: string): ImportIssue {
  return withOptional({ severity: 'blocking', code, message, action: 'abort', recoverable: false }, sourcePath, targetNodeId);
}

/** A non-blocking entry of the given severity and action. */
export function noteIssue(severity: Exclude<ImportSeverity, 'blocking'>, code: string, message: string, action: Exclude<ImportAction, 'abort'>, sourcePath?: string): ImportIssue {
  return withOptional({ severity, code, message, action, recoverable: true }, sourcePath, undefined);
}

function withOptional(issue: ImportIssue, sourcePath: string | undefined, targetNodeId: string | undefined): ImportIssue {
  if (sourcePath !== undefined) issue.sourcePath = sourcePath;
  if (targetNodeId !== undefined) issue.targetNodeId = targetNodeId;
  return issue;
}

/** An empty report of a source format, stamped with the import time. */
export function newReport(sourceFormat: SourceFormat, now: Date): ImportReport {
  return { sourceFormat, converterVersion: CONVERTER_VERSION, createdAt: now.toISOString(), counts: { sheets: 0, nodes: 0, assets: 0 }, issues: [] };
}

/** Counts the document's sheets, topics and assets into the report. */
export function countInto(report: ImportReport, document: Document): void {
  let nodes = 0;
  for (const sheet of document.sheets) nodes += sheet.nodes.length;
  report.counts = { sheets: document.sheets.length, nodes, assets: document.assets.length };
}

/** The failure result: its code is that of the first blocking entry, else the fallback. */
export function failedImport(format: SourceFormat, report: ImportReport, original: RetainedOriginal, fallbackCode: string): ImportResult {
  const first = report.issues.find((issue) => issue.severity === 'blocking');
  return { ok: false, format, report, original, code: first?.code ?? fallbackCode };
}

/** What an importer of one format may be told. */
export interface ImporterOptions {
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
  readonly issues: ImportIssue[] = [];

  /** Adds a non-blocking entry. */
  add(severity: Exclude<ImportSeverity, 'blocking'>, code: string, message: string, action: ImportAction, place: EntryPlace = {}): void {
    this.issues.push({ severity, code, message, action, recoverable: true, ...place });
  }

  /** Adds a blocking entry without stopping (for problems listed together). */
  block(code: string, message: string, sourcePath?: string): void {
    this.issues.push(blockingIssue(code, message, sourcePath));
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
  options: ImporterOptions,
  fallbackCode: string,
  body: (context: ImportContext) => Document | null,
): ImporterResult {
  const context: ImportContext = {
    log: new ReportLog(),
    limits: { ...IMPORT_LIMITS, ...options.limits },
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
    counts: { sheets: 0, nodes: 0, assets: 0 },
    issues: context.log.issues,
    ...(context.detectedVersion === undefined ? {} : { detectedVersion: context.detectedVersion }),
  };
  if (succeeded && document) {
    countInto(report, document);
    return { ok: true, format, document, report };
  }
  return { ok: false, format, report, code: blocking ?? fallbackCode };
}
