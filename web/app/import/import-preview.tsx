// The import dialog: progress while a file is read, then the report to review before anything is
// created, or why the file cannot be imported. Entries are grouped by code and each group shows
// its first few, so that a report of thousands of entries opens at once.

import { useState } from 'preact/hooks';
import { ACTION_HINTS, SEVERITY_LABELS, type ImportIssue, type ImportResult } from '../../formats/index';
import type { ImportIntake, IntakeState } from './import-intake';

const POLICY_CODE = 'o16-extensions-only';
/** How many entries of one code show before the rest is asked for. */
const FIRST_SHOWN = 5;
/** How many more each "show more" adds. */
const MORE_SHOWN = 200;

/** The dialog title for a state. */
function titleOf(state: Exclude<IntakeState, { kind: 'idle' }>): string {
  if (state.kind === 'running') return '正在导入';
  if (state.kind === 'failed') return '无法导入';
  const { result } = state;
  if (result.report.issues.some((issue) => issue.severity === 'blocking')) return '无法导入';
  return result.ok ? '检查后导入' : '迁移详情';
}

/** The one-line summary of a report. */
export function reportSummary(result: ImportResult): string {
  const { report } = result;
  const toReview = report.issues.filter((issue) => issue.severity === 'content' || issue.severity === 'visual').length;
  const blocking = report.issues.filter((issue) => issue.severity === 'blocking').length;
  return `${report.sourceFormat}：${report.counts.nodes} 个节点，${toReview} 项需要检查${blocking > 0 ? `，${blocking} 项阻断` : ''} · ${report.counts.sheets} 张图页`;
}

/** The title of the sheet holding each topic, for the entries that name a topic. */
function sheetTitles(result: ImportResult): Map<string, string> {
  const titles = new Map<string, string>();
  if (!result.ok) return titles;
  for (const sheet of result.document.sheets) for (const node of sheet.nodes) titles.set(node.id, sheet.title);
  return titles;
}

function groupByCode(issues: readonly ImportIssue[]): ImportIssue[][] {
  const groups = new Map<string, ImportIssue[]>();
  for (const issue of issues) {
    const key = `${issue.severity} ${issue.code}`;
    const group = groups.get(key);
    if (group) group.push(issue);
    else groups.set(key, [issue]);
  }
  return [...groups.values()];
}

function IssueItem({ issue, sheets }: { issue: ImportIssue; sheets: Map<string, string> }) {
  const hint = ACTION_HINTS[issue.action];
  const sheet = issue.targetNodeId !== undefined ? sheets.get(issue.targetNodeId) : undefined;
  return (
    <li class={`import-issue import-issue--${issue.severity}`} data-code={issue.code}>
      <span class="import-issue-label">{SEVERITY_LABELS[issue.severity]}</span>
      {sheet !== undefined && <span class="import-issue-sheet">{sheet}</span>}
      <span class="import-issue-message">{issue.message}</span>
      {hint && <span class="import-issue-hint">{hint}</span>}
      {issue.sourcePath !== undefined && <span class="import-issue-source">原文件位置：{issue.sourcePath}</span>}
    </li>
  );
}

function IssueGroup({ issues, sheets }: { issues: ImportIssue[]; sheets: Map<string, string> }) {
  const [shown, setShown] = useState(FIRST_SHOWN);
  const rest = issues.length - shown;
  return (
    <>
      {issues.slice(0, shown).map((issue, i) => (
        <IssueItem key={i} issue={issue} sheets={sheets} />
      ))}
      {rest > 0 && (
        <li class="import-issue-more">
          <button type="button" onClick={() => setShown(shown + MORE_SHOWN)}>
            显示其余 {rest} 项（{issues[0]!.code}）
          </button>
        </li>
      )}
    </>
  );
}

function ReportView({ result }: { result: ImportResult }) {
  const entries = result.report.issues.filter((issue) => issue.code !== POLICY_CODE);
  const policy = result.report.issues.filter((issue) => issue.code === POLICY_CODE);
  const sheets = sheetTitles(result);
  return (
    <>
      <p class="import-summary">{reportSummary(result)}</p>
      {result.ok && <p class="import-pending">原文件保持原样。确认后创建本机文档，可继续在大纲中核对。</p>}
      {!result.ok && !result.report.issues.some((issue) => issue.severity === 'blocking') && <p class="import-error">无法导入该文件</p>}
      {entries.length === 0 ? (
        <p class="import-empty">没有需要检查的损失项。</p>
      ) : (
        <ul class="import-issues">
          {groupByCode(entries).map((group) => (
            <IssueGroup key={`${group[0]!.severity} ${group[0]!.code}`} issues={group} sheets={sheets} />
          ))}
        </ul>
      )}
      {policy.length > 0 && (
        <details class="import-policy">
          <summary>格式技术说明</summary>
          <ul>
            {policy.map((issue, i) => (
              <li key={i}>{issue.message}</li>
            ))}
          </ul>
        </details>
      )}
    </>
  );
}

/** The import dialog of the intake's current state; nothing while idle. */
export function ImportPreview({ intake }: { intake: ImportIntake }) {
  const state = intake.state.value;
  if (state.kind === 'idle') return null;
  const title = titleOf(state);
  const pending = state.kind === 'review' && state.result.ok;
  return (
    <div class="import-backdrop">
      <div class="import-dialog" role="dialog" aria-modal="true" aria-label={title}>
        <h2 class="import-title">{title}</h2>
        <p class="import-file">{state.fileName}</p>
        {state.kind === 'running' && (
          <p class="import-phase" role="status">
            {state.phase}
          </p>
        )}
        {state.kind === 'failed' && (
          <p class="import-error" role="alert">
            {state.message}
          </p>
        )}
        {state.kind === 'review' && state.result.report.sourceFormat === 'markdown' && (
          <label class="import-mode">
            解析方式：
            <select onChange={(event) => intake.reparse((event.currentTarget as HTMLSelectElement).value as 'headings' | 'list')}>
              <option value="headings">按标题建树</option>
              <option value="list">按列表建树</option>
            </select>
          </label>
        )}
        {state.kind === 'review' && <ReportView result={state.result} />}
        {state.kind === 'review' && state.message && (
          <p class="import-error" role="alert">
            {state.message}
          </p>
        )}
        <div class="import-buttons">
          <button type="button" onClick={() => intake.close()}>
            {pending || state.kind === 'running' ? '取消' : '关闭'}
          </button>
          {pending && (
            <button type="button" class="import-confirm" disabled={state.busy} onClick={() => void intake.confirm()}>
              {state.busy ? '正在导入…' : '导入为本机文档'}
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
