// What settings say about the persistence health of this session: one summary line over every
// pool and one line per pool, from counts that may be summed over several windows.

import type { PersistencePool, PoolHealth } from './persistence-health';
import { PERSISTENCE_POOLS } from './persistence-health';

/** A pool's health as counts, the form windows exchange and sum. */
export interface PoolCounts {
  pending: number;
  failures: number;
  lastConfirmedAt: number | null;
}

/** The health of every pool as counts. */
export type HealthCounts = Record<PersistencePool, PoolCounts>;

/** How settings name each pool. */
export const POOL_NAMES: Readonly<Record<PersistencePool, string>> = {
  documents: '脑图原生存储',
  attachments: '附件字节',
  stage: '演说本机存储',
  ai: 'AI 异步工作存储',
  preferences: '偏好设置',
  recovery: '恢复与驱逐识别标记',
};

/** The counts of a registry snapshot. */
export function healthCounts(snapshot: Record<PersistencePool, PoolHealth>): HealthCounts {
  const out = {} as HealthCounts;
  for (const pool of PERSISTENCE_POOLS) {
    const health = snapshot[pool];
    out[pool] = { pending: health.pending, failures: health.failures.length, lastConfirmedAt: health.lastConfirmedAt };
  }
  return out;
}

/** The counts of several windows together: pending and failures summed, the latest confirmation kept. */
export function sumHealthCounts(all: readonly HealthCounts[]): HealthCounts {
  const out = {} as HealthCounts;
  for (const pool of PERSISTENCE_POOLS) {
    let pending = 0;
    let failures = 0;
    let lastConfirmedAt: number | null = null;
    for (const counts of all) {
      const one = counts[pool];
      pending += one.pending;
      failures += one.failures;
      if (one.lastConfirmedAt !== null && (lastConfirmedAt === null || one.lastConfirmedAt > lastConfirmedAt)) lastConfirmedAt = one.lastConfirmedAt;
    }
    out[pool] = { pending, failures, lastConfirmedAt };
  }
  return out;
}

/** The summary line over every pool. */
export function healthSummary(counts: HealthCounts): string {
  const pools = PERSISTENCE_POOLS.map((pool) => counts[pool]);
  const failures = pools.reduce((sum, pool) => sum + pool.failures, 0);
  if (failures > 0) return `${failures} 项写入未确认，请保留页面。`;
  const pending = pools.reduce((sum, pool) => sum + pool.pending, 0);
  if (pending > 0) return `${pending} 项正在等待持久化确认。`;
  const confirmed = pools.filter((pool) => pool.lastConfirmedAt !== null).length;
  if (confirmed > 0) return `本次会话已观测到 ${confirmed} 类存储的写入确认。`;
  return '本次会话尚无已观测写入，状态未知。';
}

/** The line of one pool. */
export function poolLine(counts: PoolCounts): string {
  const parts: string[] = [];
  if (counts.failures > 0) parts.push(`${counts.failures} 项写入未确认，请保留页面并重试对应操作`);
  if (counts.pending > 0) parts.push(`${counts.pending} 项正在等待持久化确认`);
  if (parts.length > 0) return parts.join('；');
  return counts.lastConfirmedAt === null ? '本次会话尚无已观测写入，状态未知' : '最近一次写入已获本机存储确认';
}
