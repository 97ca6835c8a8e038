import { describe, expect, it } from 'vitest';
import { healthCounts, healthSummary, poolLine, sumHealthCounts, type HealthCounts, type PoolCounts } from './health-texts';
import { PERSISTENCE_POOLS, PersistenceHealth } from './persistence-health';

function counts(changes: Partial<Record<keyof HealthCounts, Partial<PoolCounts>>> = {}): HealthCounts {
  const out = {} as HealthCounts;
  for (const pool of PERSISTENCE_POOLS) out[pool] = { pending: 0, failures: 0, lastConfirmedAt: null, ...changes[pool] };
  return out;
}

describe('health texts', () => {
  it.each([
    ['nothing observed', counts(), '本次会话尚无已观测写入，状态未知。'],
    ['two kinds confirmed', counts({ documents: { lastConfirmedAt: 1 }, preferences: { lastConfirmedAt: 2 } }), '本次会话已观测到 2 类存储的写入确认。'],
    ['pending wins over confirmed', counts({ documents: { pending: 2, lastConfirmedAt: 1 }, ai: { pending: 1 } }), '3 项正在等待持久化确认。'],
    ['failures win over pending', counts({ documents: { pending: 2, failures: 1 }, attachments: { failures: 2 } }), '3 项写入未确认，请保留页面。'],
  ])('summary: %s', (_name, value, text) => {
    expect(healthSummary(value)).toBe(text);
  });

  it.each([
    [{ pending: 0, failures: 0, lastConfirmedAt: null }, '本次会话尚无已观测写入，状态未知'],
    [{ pending: 0, failures: 0, lastConfirmedAt: 5 }, '最近一次写入已获本机存储确认'],
    [{ pending: 2, failures: 0, lastConfirmedAt: 5 }, '2 项正在等待持久化确认'],
    [{ pending: 2, failures: 1, lastConfirmedAt: 5 }, '1 项写入未确认，请保留页面并重试对应操作；2 项正在等待持久化确认'],
  ])('pool line %j', (value, text) => {
    expect(poolLine(value)).toBe(text);
  });

  it('sums the windows and reads a registry', async () => {
    const health = new PersistenceHealth(() => 42);
    const settle = health.trackWrite('documents', 'doc-a');
    await health.track('documents', 'doc-b', () => Promise.reject(new Error('full'))).catch(() => undefined);
    const one = healthCounts(health.snapshot());
    expect(one.documents).toEqual({ pending: 1, failures: 1, lastConfirmedAt: null });
    settle();
    const two = healthCounts(health.snapshot());
    expect(sumHealthCounts([one, two]).documents).toEqual({ pending: 1, failures: 2, lastConfirmedAt: 42 });
    expect(sumHealthCounts([]).documents).toEqual({ pending: 0, failures: 0, lastConfirmedAt: null });
  });
});
