// The import reports kept on this device, one per imported document, under one storage key that
// preferences share the quota of. Repeated info entries are stored folded (code, count, the first
// targets) so that one large map cannot fill the storage; when the storage is full anyway the
// oldest reports give way and the write is tried once more.

import type { ImportIssue, ImportReport } from '../../formats/index';
import type { KeyValueStorage } from '../../persistence/index';

/** The storage key of the kept reports. */
export const MIGRATION_REPORTS_KEY = 'nodera.migration-reports.v1';

/** An info entry standing for several with the same code: how many, and the first topics they concern. */
export interface FoldedIssue extends ImportIssue {
  count: number;
  firstTargets: string[];
}

/** A kept report: the document, the file it came from, and the report with repeated info entries folded. */
export interface StoredMigrationReport {
  documentId: string;
  fileName: string;
  report: Omit<ImportReport, 'issues'> & { issues: (ImportIssue | FoldedIssue)[] };
}

const FIRST_TARGETS = 5;

/** The report with repeated info entries folded into the first of each code. */
export function foldReport(report: ImportReport): StoredMigrationReport['report'] {
  const issues: (ImportIssue | FoldedIssue)[] = [];
  const folded = new Map<string, FoldedIssue>();
  const counts = new Map<string, number>();
  for (const issue of report.issues) if (issue.severity === 'info') counts.set(issue.code, (counts.get(issue.code) ?? 0) + 1);
  for (const issue of report.issues) {
    if (issue.severity !== 'info' || counts.get(issue.code)! < 2) {
      issues.push(issue);
      continue;
    }
    let group = folded.get(issue.code);
    if (!group) {
      group = { ...issue, count: 0, firstTargets: [] };
      delete group.targetNodeId;
      folded.set(issue.code, group);
      issues.push(group);
    }
    group.count += 1;
    if (issue.targetNodeId !== undefined && group.firstTargets.length < FIRST_TARGETS) group.firstTargets.push(issue.targetNodeId);
  }
  return { ...report, issues };
}

function readAll(storage: KeyValueStorage): Record<string, StoredMigrationReport> {
  try {
    const parsed: unknown = JSON.parse(storage.getItem(MIGRATION_REPORTS_KEY) ?? '{}');
    return typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed) ? (parsed as Record<string, StoredMigrationReport>) : {};
  } catch {
    return {};
  }
}

/** Keeps the report of an imported document; false when it could not be written even after dropping older reports. */
export function keepMigrationReport(storage: KeyValueStorage, documentId: string, fileName: string, report: ImportReport): boolean {
  const all = readAll(storage);
  // Defined as an own data property even for odd ids.
  Object.defineProperty(all, documentId, { value: { documentId, fileName, report: foldReport(report) }, enumerable: true, configurable: true, writable: true });
  try {
    storage.setItem(MIGRATION_REPORTS_KEY, JSON.stringify(all));
    return true;
  } catch {
    // Most likely the quota: the older half of the other reports gives way, then one more try.
    const others = Object.values(all)
      .filter((kept) => kept.documentId !== documentId)
      .sort((a, b) => (a.report?.createdAt ?? '').localeCompare(b.report?.createdAt ?? ''));
    for (const old of others.slice(0, Math.ceil(others.length / 2))) delete all[old.documentId];
    try {
      storage.setItem(MIGRATION_REPORTS_KEY, JSON.stringify(all));
      return true;
    } catch {
      return false;
    }
  }
}
