import { describe, expect, it } from 'vitest';
import { blockingIssue, newReport, noteIssue, type ImportReport } from '../../formats/index';
import { createMemoryKeyValueStorage } from '../../persistence/index';
import { MIGRATION_REPORTS_KEY, foldReport, keepMigrationReport } from './migration-reports';

function reportWith(infos: number, createdAt = new Date('2026-01-01T00:00:00Z')): ImportReport {
  const report = newReport('freemind', createdAt);
  for (let i = 0; i < infos; i += 1) report.issues.push({ ...noteIssue('info', 'style-dropped', '样式已忽略', 'none'), targetNodeId: `node-${i}` });
  report.issues.push(noteIssue('content', 'note-dropped', '备注已丢弃', 'review'), blockingIssue('x', 'y'));
  return report;
}

describe('migration reports', () => {
  it('folds repeated info entries into one with a count and the first targets', () => {
    const folded = foldReport(reportWith(2000));
    expect(folded.issues).toHaveLength(3);
    expect(folded.issues[0]).toMatchObject({ code: 'style-dropped', count: 2000, firstTargets: ['node-0', 'node-1', 'node-2', 'node-3', 'node-4'] });
    expect(folded.issues[0]).not.toHaveProperty('targetNodeId');
    expect(foldReport(reportWith(1)).issues[0]).toEqual(reportWith(1).issues[0]);
  });

  it('drops the older reports when the storage is full, and says so when even that fails', () => {
    const inner = createMemoryKeyValueStorage();
    let quota = Infinity;
    const storage = { ...inner, setItem: (key: string, value: string) => (value.length > quota ? (() => { throw new Error('QuotaExceededError'); })() : inner.setItem(key, value)) };
    for (let i = 0; i < 4; i += 1) expect(keepMigrationReport(storage, `doc-${i}`, 'a.mm', reportWith(3, new Date(2026, 0, i + 1)))).toBe(true);
    quota = inner.getItem(MIGRATION_REPORTS_KEY)!.length;
    expect(keepMigrationReport(storage, 'doc-new', 'b.mm', reportWith(3))).toBe(true);
    expect(Object.keys(JSON.parse(inner.getItem(MIGRATION_REPORTS_KEY)!) as object).sort()).toEqual(['doc-2', 'doc-3', 'doc-new']);
    quota = 10;
    expect(keepMigrationReport(storage, 'doc-last', 'c.mm', reportWith(3))).toBe(false);
  });
});
