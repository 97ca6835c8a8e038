// The storage lines shown on the library and in the workspace: storage pressure, the latest failed
// save and the presence of the local documents, each with its action line and tone.

import type { SaveLabel } from './save-status';
import type { PresenceFacts, Presence } from './storage-presence';
import type { PressureLevel } from './storage-pressure';
import type { WriteFailureKind } from './write-failure';

/** A storage line: text, action line and tone, like a save label. */
export type StorageLine = SaveLabel;

/** The line of a pressure level; none while there is room or it is unknown. */
export function pressureLine(level: PressureLevel): StorageLine | null {
  if (level === 'low') return { text: '本机存储空间偏紧', action: '导出备份或清理不需要的本机文档；浏览器仍可能清理站点数据', tone: 'attention' };
  if (level === 'critical') return { text: '本机存储即将用尽', action: '立即导出恢复副本；不要把浏览器缓存当作唯一备份', tone: 'alarm' };
  return null;
}

/** The line of a failed save. */
export function writeFailureLine(kind: WriteFailureKind): StorageLine {
  switch (kind) {
    case 'quota':
      return { text: '未能保存到本机：存储配额不足', action: '导出备份，清理不需要的本机文档后重试', tone: 'alarm' };
    case 'corruption':
      return { text: '本机文档库可能已损坏', action: '从保留备份恢复；勿继续写入以免覆盖可恢复内容', tone: 'alarm' };
    case 'other':
      return { text: '未能保存到本机', action: '重试或导出恢复副本；保留当前编辑内容', tone: 'alarm' };
  }
}

/** The line of a presence. */
export function presenceLine(presence: Presence, facts: PresenceFacts): StorageLine {
  switch (presence) {
    case 'evicted':
      return { text: '浏览器站点数据已被清理或驱逐，本机文档不可用', action: '从保留的备份文件恢复；浏览器缓存不是永久备份', tone: 'alarm' };
    case 'partial-loss':
      return {
        text: `本机有 ${facts.catalogCount - facts.recoveredCount} 份文档无法读取`,
        action: '可从保留的备份文件或云端恢复；其余文档不受影响',
        tone: 'alarm',
      };
    case 'cloud-recoverable':
      if (facts.recoveredCount === 0 && facts.marker === '1') {
        return { text: '本机文档缺失，云端目录仍可恢复', action: '登录后从云端恢复；浏览器缓存不是永久备份', tone: 'attention' };
      }
      return { text: `云端还有 ${facts.cloudCount - facts.recoveredCount} 份文档不在本机`, action: '需要时可从云端恢复到本机', tone: 'quiet' };
    case 'first-run':
      return { text: '可从本机保留的备份文件恢复', action: '选择 .nodera.json 备份', tone: 'quiet' };
    case 'intact':
      return { text: '浏览器存储可能被清理，不能当作唯一备份', action: '导出开放格式备份，或改用安装版与云同步', tone: 'quiet' };
  }
}

/** Whether the workspace shows the presence line: only for losses it cannot ignore. */
export function workspaceShowsPresence(presence: Presence, facts: PresenceFacts): boolean {
  if (presence === 'evicted' || presence === 'partial-loss') return true;
  return presence === 'cloud-recoverable' && facts.recoveredCount === 0 && facts.marker === '1';
}
