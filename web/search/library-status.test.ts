import { describe, expect, it } from 'vitest';
import { createMemoryKeyValueStorage } from '../persistence/index';
import { convertStatusRecords, readLibraryStatus, readLibraryStatuses, writeLibraryStatus } from './library-status';

describe('convertStatusRecords', () => {
  it('keeps only the typed status fields: lastSyncedAt 5 is dropped, imagesPending true kept', () => {
    const records = new Map([['nodera.library-document.v2.doc-1', JSON.stringify({ lastSyncedAt: 5, imagesPending: true, nodeTitles: ['x'] })]]);
    const { statuses, replacements } = convertStatusRecords(records, ['doc-1']);
    expect(statuses.get('doc-1')).toEqual({ imagesPending: true });
    expect(replacements.get('nodera.library-document.v2.doc-1')).toBe('{"imagesPending":true}');
  });

  it('reduces the facts of the wanted ids in the shared record, "__proto__" included, and leaves the others', () => {
    const facts = '{"__proto__":{"lastSyncedAt":null,"extra":1},"other":{"imagesPending":false,"nodeTitles":["a"]},"bad":3}';
    const records = new Map([
      ['nodera.library-facts.v1', facts],
      ['nodera.library-document.v2.%5F%5Fproto%5F%5F', '{"imagesPending":true}'],
      ['nodera.library-document.v2.skipped', '{"imagesPending":true}'],
      ['nodera.library-document.v2.broken', 'not json'],
    ]);
    const { statuses, replacements } = convertStatusRecords(records, ['__proto__', 'broken']);
    expect([...statuses]).toEqual([['__proto__', { lastSyncedAt: null, imagesPending: true }]]);
    expect(JSON.parse(replacements.get('nodera.library-facts.v1')!)).toEqual(JSON.parse('{"__proto__":{"lastSyncedAt":null},"other":{"imagesPending":false,"nodeTitles":["a"]},"bad":3}'));
    expect(Object.getPrototypeOf(JSON.parse(replacements.get('nodera.library-facts.v1')!))).toBe(Object.prototype);
    expect([...replacements.keys()]).not.toContain('nodera.library-document.v2.skipped');
  });
});

describe('status records', () => {
  it('reads only typed fields, merges patches over the stored status, and lists ids that have one', () => {
    const storage = createMemoryKeyValueStorage();
    storage.setItem('nodera.library-status.v3.a', '{"lastSyncedAt":7,"imagesPending":"yes"}');
    expect(readLibraryStatus(storage, 'a')).toBeNull();
    expect(writeLibraryStatus(storage, 'a', { lastSyncedAt: '2026-01-01T00:00:00Z' }, false)).toBe(true);
    expect(writeLibraryStatus(storage, 'a', { imagesPending: true }, false)).toBe(true);
    expect(readLibraryStatus(storage, 'a')).toEqual({ lastSyncedAt: '2026-01-01T00:00:00Z', imagesPending: true });
    expect([...readLibraryStatuses(storage, ['a', 'b'])]).toEqual([['a', { nodeTitles: [], lastSyncedAt: '2026-01-01T00:00:00Z', imagesPending: true }]]);
    expect(writeLibraryStatus(undefined, 'a', {})).toBe(false);
    const full = { ...storage, setItem: () => { throw new Error('full'); } };
    expect(writeLibraryStatus(full, 'a', {}, false)).toBe(false);
  });
});
