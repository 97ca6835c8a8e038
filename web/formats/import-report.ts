// The import report: what an import found, entry by entry, with how serious each finding is and
// what the user should do about it; and the result every reader and importer answers.

import type { Document } from '../model/index';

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
