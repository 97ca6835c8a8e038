import { describe, expect, it } from 'vitest';
import { presenceLine, pressureLine, workspaceShowsPresence, writeFailureLine } from './storage-lines';
import { presenceOf, type PresenceFacts } from './storage-presence';
import { pressureLevel, readStorageEstimate, type StorageEstimate } from './storage-pressure';

const MiB = 1024 * 1024;
const estimate = (usage: number | null, quota: number | null): StorageEstimate => ({
  usageBytes: usage,
  quotaBytes: quota,
  usageRatio: usage !== null && quota ? usage / quota : null,
  persisted: false,
});

describe('pressureLevel', () => {
  it.each([
    ['unknown usage', estimate(null, 100 * MiB), 'unknown'],
    ['unknown quota', estimate(1, null), 'unknown'],
    ['ratio 0.95', estimate(95, 100), 'critical'],
    ['100 MiB quota, 4 MiB free', estimate(96 * MiB, 100 * MiB), 'critical'],
    ['1 GiB quota, exactly 5 MiB free', estimate(1019 * MiB, 1024 * MiB), 'critical'],
    ['9 MiB quota, 1 MiB free: low by ratio only', estimate(8 * MiB, 9 * MiB), 'low'],
    ['9 MiB quota, 2 MiB free: ratio under 0.8', estimate(7 * MiB, 9 * MiB), 'ok'],
    ['ratio 0.8', estimate(80 * MiB, 100 * MiB), 'low'],
    ['plenty', estimate(10 * MiB, 100 * MiB), 'ok'],
  ] as const)('%s', (_name, value, level) => {
    expect(pressureLevel(value)).toBe(level);
  });

  it('reads all-null when the storage manager fails or is missing', async () => {
    const failing = { estimate: () => Promise.reject(new Error('denied')), persisted: () => Promise.resolve(true) } as unknown as StorageManager;
    expect(await readStorageEstimate(failing)).toEqual({ ...estimate(null, null), persisted: null });
    expect((await readStorageEstimate(undefined)).usageBytes).toBeNull();
    const working = { estimate: () => Promise.resolve({ usage: 25, quota: 100 }), persisted: () => Promise.resolve(true) } as unknown as StorageManager;
    expect(await readStorageEstimate(working)).toEqual({ usageBytes: 25, quotaBytes: 100, usageRatio: 0.25, persisted: true });
  });
});

describe('presence', () => {
  const facts = (catalogCount: number, recoveredCount: number, cloudCount = 0, marker: string | null = null): PresenceFacts => ({
    catalogCount,
    recoveredCount,
    cloudCount,
    marker,
  });
  it.each([
    ['3 listed, 2 loaded', facts(3, 2), 'partial-loss', '本机有 1 份文档无法读取', true],
    ['partial loss wins over the cloud', facts(3, 2, 5, '1'), 'partial-loss', '本机有 1 份文档无法读取', true],
    ['cloud knows more than recovered', facts(2, 2, 5), 'cloud-recoverable', '云端还有 3 份文档不在本机', false],
    ['everything here', facts(2, 2, 2), 'intact', '浏览器存储可能被清理，不能当作唯一备份', false],
    ['nothing here, cloud knows, marker', facts(0, 0, 4, '1'), 'cloud-recoverable', '本机文档缺失，云端目录仍可恢复', true],
    ['nothing here, cloud knows, no marker', facts(0, 0, 4), 'cloud-recoverable', '云端还有 4 份文档不在本机', false],
    ['empty library with the marker', facts(0, 0, 0, '1'), 'evicted', '浏览器站点数据已被清理或驱逐，本机文档不可用', true],
    ['a marker other than "1"', facts(0, 0, 0, 'yes'), 'first-run', '可从本机保留的备份文件恢复', false],
    ['first run', facts(0, 0), 'first-run', '可从本机保留的备份文件恢复', false],
  ] as const)('%s', (_name, value, presence, text, inWorkspace) => {
    expect(presenceOf(value)).toBe(presence);
    expect(presenceLine(presence, value).text).toBe(text);
    expect(workspaceShowsPresence(presence, value)).toBe(inWorkspace);
  });
});

describe('storage lines', () => {
  it('speak of pressure only when it matters, and of each kind of failed save', () => {
    expect(pressureLine('ok')).toBeNull();
    expect(pressureLine('unknown')).toBeNull();
    expect(pressureLine('low')?.tone).toBe('attention');
    expect(pressureLine('critical')?.text).toBe('本机存储即将用尽');
    expect(writeFailureLine('quota').text).toBe('未能保存到本机：存储配额不足');
    expect(writeFailureLine('corruption').text).toBe('本机文档库可能已损坏');
    expect(writeFailureLine('other')).toEqual({ text: '未能保存到本机', action: '重试或导出恢复副本；保留当前编辑内容', tone: 'alarm' });
  });
});
