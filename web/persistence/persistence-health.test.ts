import { describe, expect, it } from 'vitest';
import { PersistenceHealth } from './persistence-health';

describe('persistence health', () => {
  it('counts pending writes per pool and keeps only the outcome of a key’s latest write', () => {
    let now = 100;
    const health = new PersistenceHealth(() => now);
    let changes = 0;
    health.subscribe(() => changes++);
    const key = 'sha256:aa';
    const earlier = health.trackWrite('attachments', key);
    const later = health.trackWrite('attachments', key);
    expect(health.snapshot().attachments).toEqual({ pending: 2, failures: [], lastConfirmedAt: null });
    // A write that ends after a later one began counts only as finished.
    earlier();
    expect(health.snapshot().attachments).toEqual({ pending: 1, failures: [], lastConfirmedAt: null });
    later('附件写入失败');
    later();
    expect(health.snapshot().attachments).toEqual({ pending: 0, failures: [{ key, message: '附件写入失败' }], lastConfirmedAt: null });
    health.trackWrite('attachments', key)(null);
    expect(health.snapshot().attachments.failures).toHaveLength(1);
    now = 200;
    health.trackWrite('attachments', key)();
    expect(health.snapshot().attachments).toEqual({ pending: 0, failures: [], lastConfirmedAt: 200 });
    expect(health.snapshot().documents).toEqual({ pending: 0, failures: [], lastConfirmedAt: null });
    expect(changes).toBe(8);
  });
});
