// What the user is told about saving: the status kind of an open document from its save facts,
// the label of each kind (text, action line, tone), the label's phase for the status icon and the
// local detail of the status popover. Pure, so that every kind, label and phase is checked in a
// table; the facts about cloud documents come from cloud sync and default to a local document.

/** The save status kinds. */
export type SaveStatusKind =
  | 'saving'
  | 'savedLocal'
  | 'savedLocalPendingSync'
  | 'syncedTextAssetsPending'
  | 'synced'
  | 'localWriteFailed'
  | 'savedLocalNeedsLogin'
  | 'localWriteFailedNeedsLogin'
  | 'noEditPermission';

/** Why a document saved locally still waits for the cloud. */
export type PendingSyncReason = 'rejected' | 'offline' | 'queued';

/** A document's save status: its kind, with the reason or count some kinds carry. */
export interface SaveStatus {
  kind: SaveStatusKind;
  reason?: PendingSyncReason;
  pendingAssetCount?: number;
}

/** How loudly a label speaks. */
export type SaveTone = 'quiet' | 'attention' | 'alarm';

/** The label of a status: its text, the action line under it (or null) and its tone. */
export interface SaveLabel {
  text: string;
  action: string | null;
  tone: SaveTone;
}

/** What the status is derived from; absent facts take the defaults of a local document. */
export interface SaveFacts {
  writing?: boolean;
  localWriteFailed?: boolean;
  isCloudDocument?: boolean;
  online?: boolean;
  sessionValid?: boolean;
  hasEditPermission?: boolean;
  durableAcked?: boolean;
  pendingAssetCount?: number;
  hasRejectedUpdates?: boolean;
}

/** The status kind the facts call for, first match wins. */
export function saveStatusOf(facts: SaveFacts): SaveStatus {
  const cloud = facts.isCloudDocument === true;
  const sessionValid = facts.sessionValid ?? true;
  if (facts.localWriteFailed) return { kind: cloud && !sessionValid ? 'localWriteFailedNeedsLogin' : 'localWriteFailed' };
  if (facts.writing) return { kind: 'saving' };
  if (!cloud) return { kind: 'savedLocal' };
  if (facts.hasEditPermission === false) return { kind: 'noEditPermission' };
  if (!sessionValid) return { kind: 'savedLocalNeedsLogin' };
  if (facts.hasRejectedUpdates) return { kind: 'savedLocalPendingSync', reason: 'rejected' };
  if (facts.online === false) return { kind: 'savedLocalPendingSync', reason: 'offline' };
  if (facts.durableAcked === false) return { kind: 'savedLocalPendingSync', reason: 'queued' };
  const assets = facts.pendingAssetCount ?? 0;
  if (assets > 0) return { kind: 'syncedTextAssetsPending', pendingAssetCount: assets };
  return { kind: 'synced' };
}

const PENDING_SYNC: Record<PendingSyncReason, SaveLabel> = {
  rejected: { text: '已保存到本机，同步失败', action: '本次改动被拒绝，可从菜单导出恢复副本', tone: 'attention' },
  offline: { text: '已保存到本机，联网后同步', action: '可继续离线编辑', tone: 'quiet' },
  queued: { text: '已保存到本机，等待同步', action: '可继续编辑，等待服务端确认', tone: 'quiet' },
};

/** The label of a status. */
export function saveLabel(status: SaveStatus): SaveLabel {
  switch (status.kind) {
    case 'saving':
      return { text: '正在保存', action: null, tone: 'quiet' };
    case 'savedLocal':
      return { text: '已保存到本机', action: '可导出；普通文档登录后自动同步', tone: 'quiet' };
    case 'savedLocalPendingSync':
      return PENDING_SYNC[status.reason ?? 'queued'];
    case 'syncedTextAssetsPending':
      return { text: '正文已同步，附件待同步', action: `还有 ${status.pendingAssetCount ?? 0} 个附件，可查看详情或重试`, tone: 'attention' };
    case 'synced':
      return { text: '已同步', action: null, tone: 'quiet' };
    case 'localWriteFailed':
      return { text: '未能保存到本机', action: '重试或导出恢复副本', tone: 'alarm' };
    case 'savedLocalNeedsLogin':
      return { text: '已保存到本机，需要重新登录', action: '重新登录并保留当前编辑', tone: 'attention' };
    case 'localWriteFailedNeedsLogin':
      return { text: '未能保存到本机，云端也未同步', action: '优先导出恢复副本，再修复存储与登录', tone: 'alarm' };
    case 'noEditPermission':
      return { text: '无法同步到此文档', action: '查看权限说明与恢复出口', tone: 'alarm' };
  }
}

/** The status icon's phase: its text, and whether it is drawn as a cloud. */
export interface SavePhase {
  phase: 'problem' | 'syncing' | 'done';
  text: string;
  cloud: boolean;
}

const PROBLEM_WORDS = ['失败', '未能', '无法同步', '重新登录', '待同步', '暂未完成'];
const SYNCING_WORDS = ['正在保存', '正在同步', '正在确认', '等待同步', '联网后'];

/** The phase a label shows. */
export function savePhase(label: SaveLabel): SavePhase {
  if (label.tone === 'alarm' || PROBLEM_WORDS.some((word) => label.text.includes(word))) return { phase: 'problem', text: '遇到问题', cloud: true };
  if (SYNCING_WORDS.some((word) => label.text.includes(word))) return { phase: 'syncing', text: '同步中', cloud: true };
  if (label.text === '已同步') return { phase: 'done', text: '同步完成', cloud: true };
  return { phase: 'done', text: '已保存', cloud: false };
}

/** The popover's line about local saving ("本机：" precedes it). */
export function localSaveDetail(failed: boolean, pending: boolean): string {
  if (failed) return '当前内容仍在内存中，尚未保存到本机';
  if (pending) return '正在写入本机，完成后可离线编辑';
  return '已保存到本机，可离线编辑';
}
