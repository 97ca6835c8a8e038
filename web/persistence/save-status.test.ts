import { describe, expect, it } from 'vitest';
import { localSaveDetail, saveLabel, savePhase, saveStatusOf, type SaveFacts, type SaveStatus } from './save-status';

describe('saveStatusOf', () => {
  const cloud: SaveFacts = { isCloudDocument: true, durableAcked: true };
  it.each<[string, SaveFacts, SaveStatus]>([
    ['nothing known: a saved local document', {}, { kind: 'savedLocal' }],
    ['writing', { writing: true }, { kind: 'saving' }],
    ['failure wins over writing', { writing: true, localWriteFailed: true }, { kind: 'localWriteFailed' }],
    ['failed cloud document with an invalid session', { ...cloud, localWriteFailed: true, sessionValid: false }, { kind: 'localWriteFailedNeedsLogin' }],
    ['failed local document with an invalid session', { localWriteFailed: true, sessionValid: false }, { kind: 'localWriteFailed' }],
    ['local document ignores the cloud facts', { online: false, durableAcked: false, hasRejectedUpdates: true }, { kind: 'savedLocal' }],
    ['no edit permission', { ...cloud, hasEditPermission: false, sessionValid: false }, { kind: 'noEditPermission' }],
    ['invalid session', { ...cloud, sessionValid: false, hasRejectedUpdates: true }, { kind: 'savedLocalNeedsLogin' }],
    ['rejected before offline', { ...cloud, hasRejectedUpdates: true, online: false }, { kind: 'savedLocalPendingSync', reason: 'rejected' }],
    ['offline before queued', { ...cloud, online: false, durableAcked: false }, { kind: 'savedLocalPendingSync', reason: 'offline' }],
    ['not acknowledged', { ...cloud, durableAcked: false, pendingAssetCount: 2 }, { kind: 'savedLocalPendingSync', reason: 'queued' }],
    ['attachments pending', { ...cloud, pendingAssetCount: 2 }, { kind: 'syncedTextAssetsPending', pendingAssetCount: 2 }],
    ['synced', cloud, { kind: 'synced' }],
  ])('%s', (_name, facts, expected) => {
    expect(saveStatusOf(facts)).toEqual(expected);
  });
});

describe('saveLabel and savePhase', () => {
  it.each<[SaveStatus, string, string | null, string, string, boolean]>([
    [{ kind: 'saving' }, '正在保存', null, 'quiet', '同步中', true],
    [{ kind: 'savedLocal' }, '已保存到本机', '可导出；普通文档登录后自动同步', 'quiet', '已保存', false],
    [{ kind: 'savedLocalPendingSync', reason: 'rejected' }, '已保存到本机，同步失败', '本次改动被拒绝，可从菜单导出恢复副本', 'attention', '遇到问题', true],
    [{ kind: 'savedLocalPendingSync', reason: 'offline' }, '已保存到本机，联网后同步', '可继续离线编辑', 'quiet', '同步中', true],
    [{ kind: 'savedLocalPendingSync', reason: 'queued' }, '已保存到本机，等待同步', '可继续编辑，等待服务端确认', 'quiet', '遇到问题', true],
    [{ kind: 'syncedTextAssetsPending', pendingAssetCount: 3 }, '正文已同步，附件待同步', '还有 3 个附件，可查看详情或重试', 'attention', '遇到问题', true],
    [{ kind: 'synced' }, '已同步', null, 'quiet', '同步完成', true],
    [{ kind: 'localWriteFailed' }, '未能保存到本机', '重试或导出恢复副本', 'alarm', '遇到问题', true],
    [{ kind: 'savedLocalNeedsLogin' }, '已保存到本机，需要重新登录', '重新登录并保留当前编辑', 'attention', '遇到问题', true],
    [{ kind: 'localWriteFailedNeedsLogin' }, '未能保存到本机，云端也未同步', '优先导出恢复副本，再修复存储与登录', 'alarm', '遇到问题', true],
    [{ kind: 'noEditPermission' }, '无法同步到此文档', '查看权限说明与恢复出口', 'alarm', '遇到问题', true],
  ])('%j', (status, text, action, tone, phaseText, cloudIcon) => {
    const label = saveLabel(status);
    expect(label).toEqual({ text, action, tone });
    expect(savePhase(label)).toMatchObject({ text: phaseText, cloud: cloudIcon });
  });

  it('reads the phase from the words of texts other than the kinds’ own', () => {
    expect(savePhase({ text: '已保存到本机，同步暂未完成', action: null, tone: 'attention' }).phase).toBe('problem');
    expect(savePhase({ text: '已保存到本机，正在确认云端状态', action: null, tone: 'quiet' }).phase).toBe('syncing');
    expect(savePhase({ text: '已保存在本机', action: null, tone: 'quiet' })).toEqual({ phase: 'done', text: '已保存', cloud: false });
  });
});

describe('localSaveDetail', () => {
  it.each([
    [true, true, '当前内容仍在内存中，尚未保存到本机'],
    [false, true, '正在写入本机，完成后可离线编辑'],
    [false, false, '已保存到本机，可离线编辑'],
  ])('failed %s, pending %s', (failed, pending, detail) => {
    expect(localSaveDetail(failed, pending)).toBe(detail);
  });
});
