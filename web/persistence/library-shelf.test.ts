import { describe, expect, it } from 'vitest';
import type { Shelf, ShelfGroup, ShelfRecord } from './library-shelf';
import { emptyShelf, mergeShelves, normaliseShelf, pickGroup, shelfJson } from './library-shelf';
import {
  GROUP_MESSAGES,
  assignDocument,
  createGroup,
  dissolveGroup,
  isPinned,
  liveGroups,
  passesGroupFilter,
  pinnedFirst,
  renameGroup,
  setPinned,
  stampOpened,
} from './shelf-operations';
import { NEVER, compareStamps, stampAfter } from './shelf-stamps';
import { createInProcessLocks } from './named-locks';
import { createMemoryKeyValueStorage } from './key-value-storage';
import { SHELF_KEY, ShelfStorage } from './shelf-storage';

const T0 = Date.parse('2026-03-01T10:00:00.000Z');
const at = (ms: number) => new Date(T0 + ms).toISOString();

function group(id: string, extra: Partial<ShelfGroup> = {}): ShelfGroup {
  return { id, name: id, order: 0, createdAt: at(0), updatedAt: at(0), deletedAt: null, ...extra };
}

function record(documentId: string, extra: Partial<ShelfRecord> = {}): ShelfRecord {
  return { documentId, collectionId: null, collectionUpdatedAt: NEVER, pinnedAt: null, pinUpdatedAt: NEVER, ...extra };
}

function stored(collections: unknown[], documents: Record<string, unknown>): unknown {
  return { version: 1, collections, documents };
}

describe('timestamps', () => {
  it.each([
    ['1', '2', -1],
    ['2026-03-01T10:00:00Z', '2026-03-01T11:00:00+02:00', 1],
    ['2026-03-01T10:00:00Z', '2026-03-01T10:00:00.000Z', 1],
    ['x', '2026-03-01T10:00:00Z', 1],
  ])('%j against %j', (a, b, sign) => {
    expect(Math.sign(compareStamps(a, b))).toBe(sign);
  });

  it('never stamps backwards: twice in one millisecond gives two increasing stamps', () => {
    const first = stampAfter(null, T0);
    const second = stampAfter(first, T0);
    expect(first).toBe(at(0));
    expect(second).toBe(at(1));
    expect(stampAfter('not a time', T0)).toBe(at(0));
    expect(stampAfter(at(5000), T0)).toBe(at(5001));
  });
});

describe('normaliseShelf', () => {
  it('reads anything but version 1 as empty', () => {
    for (const value of [null, 'x', [], { version: 2, collections: [group('a')], documents: {} }]) {
      expect(normaliseShelf(value)).toEqual(emptyShelf());
    }
  });

  it.each<[string, unknown]>([
    ['an invalid id', group('bad id')],
    ['an empty name', group('a', { name: ' \u0001 ' })],
    ['a 61-character name', group('a', { name: '名'.repeat(61) })],
    ['a name over 180 bytes', group('a', { name: '𠀀'.repeat(46) })],
    ['a loose created stamp', group('a', { createdAt: '1' })],
    ['an invalid deletedAt', group('a', { deletedAt: 'yesterday' })],
  ])('drops a group with %s', (_, bad) => {
    expect(normaliseShelf(stored([bad, group('ok')], {})).collections.map((g) => g.id)).toEqual(['ok']);
  });

  it('normalises names and orders', () => {
    const shelf = normaliseShelf(stored([group('a', { name: ' 工作\u0007\t 计划 ', order: 2.9 }), group('b', { order: Number.NaN as unknown as number })], {}));
    expect(shelf.collections.map((g) => [g.id, g.name, g.order])).toEqual([
      ['b', 'b', 0],
      ['a', '工作 计划', 2],
    ]);
  });

  it.each<[string, string, unknown]>([
    ['a key with a slash', 'a/b', record('a/b')],
    ['a key unlike its id', 'a', record('b', { pinnedAt: at(1), pinUpdatedAt: at(1) })],
    ['a 201-character id', 'x'.repeat(201), record('x'.repeat(201), { pinnedAt: at(1), pinUpdatedAt: at(1) })],
    ['a bad group id', 'a', record('a', { collectionId: 'no good', collectionUpdatedAt: at(1) })],
    ['a bad pin', 'a', record('a', { pinnedAt: '5', pinUpdatedAt: at(1) })],
    ['a bad stamp', 'a', record('a', { pinnedAt: at(1), pinUpdatedAt: 'soon' })],
  ])('drops a record with %s', (_, key, bad) => {
    expect([...normaliseShelf(stored([], { [key]: bad })).documents.keys()]).toEqual([]);
  });

  it('drops an invalid lastOpenedAt alone, and keeps "__proto__" as data', () => {
    const documents = JSON.parse(`{"__proto__": ${JSON.stringify(record('__proto__', { pinnedAt: at(1), pinUpdatedAt: at(1), lastOpenedAt: '1' }))}}`) as Record<string, unknown>;
    const shelf = normaliseShelf(stored([], documents));
    expect(shelf.documents.get('__proto__')).toEqual(record('__proto__', { pinnedAt: at(1), pinUpdatedAt: at(1) }));
    const again = normaliseShelf(JSON.parse(shelfJson(shelf)));
    expect([...again.documents.keys()]).toEqual(['__proto__']);
    expect(Object.getPrototypeOf(JSON.parse(shelfJson(shelf)).documents)).toBe(Object.prototype);
  });

  it('keeps 200 live groups, dissolved ones after them newest first', () => {
    const live = Array.from({ length: 205 }, (_, i) => group(`g${i}`, { order: i }));
    const dissolved = [group('old', { deletedAt: at(1), updatedAt: at(1) }), group('new', { deletedAt: at(9), updatedAt: at(9) })];
    const shelf = normaliseShelf(stored([...dissolved, ...live], {}));
    expect(shelf.collections).toHaveLength(202);
    expect(shelf.collections[199]!.id).toBe('g199');
    expect(shelf.collections.slice(200).map((g) => g.id)).toEqual(['new', 'old']);
  });

  it('with 201 opened documents the oldest loses lastOpenedAt and, having nothing else, its record', () => {
    const documents: Record<string, ShelfRecord> = {};
    for (let i = 0; i < 201; i += 1) documents[`d${i}`] = record(`d${i}`, { lastOpenedAt: at(i) });
    documents.pinned = record('pinned', { pinnedAt: at(0), pinUpdatedAt: at(0), lastOpenedAt: at(-1) });
    const shelf = normaliseShelf(stored([], documents));
    expect(shelf.documents.has('d0')).toBe(false);
    expect(shelf.documents.get('d1')!.lastOpenedAt).toBe(at(1));
    expect(shelf.documents.get('pinned')).toEqual(record('pinned', { pinnedAt: at(0), pinUpdatedAt: at(0) }));
  });

  it('cuts to 5000 records, grouped or pinned first', () => {
    const documents: Record<string, ShelfRecord> = {};
    for (let i = 0; i < 5003; i += 1) documents[`d${i}`] = record(`d${i}`, { collectionUpdatedAt: at(i + 10) });
    documents.p = record('p', { pinnedAt: at(0), pinUpdatedAt: at(0) });
    const ids = [...normaliseShelf(stored([], documents)).documents.keys()];
    expect(ids).toHaveLength(5000);
    expect(ids[0]).toBe('p');
    expect(ids[1]).toBe('d5002');
    expect(ids).not.toContain('d3');
  });
});

describe('mergeShelves', () => {
  it('keeps a move at T on one side and a pin at T+1 on the other', () => {
    const base = { ...emptyShelf(), collections: [group('A')] };
    const moved = assignDocument(base, 'doc-1', 'A', T0 + 10);
    const pinned = setPinned(base, 'doc-1', true, T0 + 11);
    for (const merged of [mergeShelves(moved, pinned), mergeShelves(pinned, moved)]) {
      expect(merged.documents.get('doc-1')).toEqual(
        record('doc-1', { collectionId: 'A', collectionUpdatedAt: at(10), pinnedAt: at(11), pinUpdatedAt: at(11) }),
      );
    }
  });

  it.each<[string, Partial<ShelfRecord>, Partial<ShelfRecord>, Partial<ShelfRecord>]>([
    ['group tie: greater id', { collectionId: 'B', collectionUpdatedAt: at(1) }, { collectionId: 'A', collectionUpdatedAt: at(1) }, { collectionId: 'B' }],
    ['group tie: an id over none', { collectionId: null, collectionUpdatedAt: at(1) }, { collectionId: 'A', collectionUpdatedAt: at(1) }, { collectionId: 'A' }],
    ['pin tie: greater pinnedAt', { pinnedAt: at(1), pinUpdatedAt: at(2) }, { pinnedAt: at(2), pinUpdatedAt: at(2) }, { pinnedAt: at(2) }],
    ['later lastOpenedAt', { lastOpenedAt: at(5) }, { lastOpenedAt: at(3) }, { lastOpenedAt: at(5) }],
  ])('records: %s', (_, a, b, expected) => {
    const side = (extra: Partial<ShelfRecord>): Shelf => ({ ...emptyShelf(), collections: [group('A'), group('B')], documents: new Map([['d', record('d', extra)]]) });
    for (const merged of [mergeShelves(side(a), side(b)), mergeShelves(side(b), side(a))]) expect(merged.documents.get('d')).toMatchObject(expected);
  });

  it.each<[string, Partial<ShelfGroup>, Partial<ShelfGroup>, 'a' | 'b']>([
    ['later update', { updatedAt: at(2) }, { updatedAt: at(1), deletedAt: at(1) }, 'a'],
    ['dissolved over live', { deletedAt: null }, { deletedAt: at(0) }, 'b'],
    ['greater deletedAt text', { deletedAt: '2026-03-01T10:00:00Z' }, { deletedAt: at(0) }, 'a'],
    ['greater name', { name: 'b' }, { name: 'a' }, 'a'],
    ['lower order', { order: 3 }, { order: 1 }, 'b'],
    ['later or equal createdAt of the first', { createdAt: at(-1), order: 1 }, { createdAt: at(-1), order: 1, name: 'g' }, 'a'],
  ])('groups: %s', (_, a, b, winner) => {
    const ga = group('g', a);
    const gb = group('g', b);
    expect(pickGroup(ga, gb)).toBe(winner === 'a' ? ga : gb);
    expect(pickGroup(gb, ga)).toEqual(winner === 'a' ? ga : gb);
  });
});

describe('group rules', () => {
  const made = (shelf: Shelf, name: string, ms = 0, id?: string) => {
    const outcome = createGroup(shelf, name, T0 + ms, id);
    if (!outcome.ok) throw new Error(outcome.message);
    return outcome;
  };

  it.each([
    ['', GROUP_MESSAGES.badName],
    ['名'.repeat(61), GROUP_MESSAGES.badName],
    ['工作', GROUP_MESSAGES.sameName],
    ['WORK', GROUP_MESSAGES.sameName],
  ])('refuses creating %j', (name, message) => {
    const shelf = made(made(emptyShelf(), '工作').shelf, 'work').shelf;
    expect(createGroup(shelf, name, T0)).toEqual({ ok: false, message });
  });

  it('creates groups in order with given or random ids; a taken id is refused', () => {
    const first = made(emptyShelf(), ' 计划 ', 0, 'col_a');
    const second = made(first.shelf, '想法', 1);
    expect([first.collection.id, first.collection.order, second.collection.order]).toEqual(['col_a', 0, 1]);
    expect(second.collection.id).toMatch(/^col_[0-9a-f]{32}$/);
    expect(createGroup(second.shelf, '另一个', T0, 'col_a')).toEqual({ ok: false, message: GROUP_MESSAGES.idTaken });
  });

  it('refuses the 201st live group; after dissolving one another can be made and the tombstone stays last', () => {
    let shelf = emptyShelf();
    for (let i = 0; i < 200; i += 1) shelf = made(shelf, `g${i}`, i, `g${i}`).shelf;
    expect(createGroup(shelf, 'more', T0)).toEqual({ ok: false, message: GROUP_MESSAGES.tooMany });
    const dissolved = dissolveGroup(shelf, 'g5', T0 + 500);
    if (!dissolved.ok) throw new Error(dissolved.message);
    const again = made(dissolved.shelf, 'more', 501);
    expect(liveGroups(again.shelf)).toHaveLength(200);
    expect(again.shelf.collections.at(-1)!.id).toBe('g5');
  });

  it('renames only live groups and not onto another name in other letter case', () => {
    const a = made(emptyShelf(), 'Alpha', 0, 'a');
    const b = made(a.shelf, 'Beta', 1, 'b');
    expect(renameGroup(b.shelf, 'b', 'ALPHA', T0)).toEqual({ ok: false, message: GROUP_MESSAGES.sameName });
    expect(renameGroup(b.shelf, 'x', 'Gamma', T0)).toEqual({ ok: false, message: GROUP_MESSAGES.notLive });
    const renamed = renameGroup(b.shelf, 'b', 'beta', T0 + 5);
    expect(renamed.ok && renamed.shelf.collections.find((g) => g.id === 'b')).toMatchObject({ name: 'beta', updatedAt: at(5) });
  });

  it('dissolving moves its documents to no group; assignment ignores groups that are not live', () => {
    const a = made(emptyShelf(), 'A', 0, 'a');
    let shelf = assignDocument(a.shelf, 'd1', 'a', T0 + 1);
    expect(assignDocument(shelf, 'd2', 'nope', T0 + 1)).toBe(shelf);
    expect(assignDocument(shelf, 'bad id', 'a', T0 + 1)).toBe(shelf);
    const dissolved = dissolveGroup(shelf, 'a', T0 + 2);
    if (!dissolved.ok) throw new Error(dissolved.message);
    shelf = dissolved.shelf;
    expect(shelf.documents.get('d1')).toMatchObject({ collectionId: null, collectionUpdatedAt: at(2) });
    expect(passesGroupFilter(shelf, 'd1', 'a')).toBe(true); // an unknown group reads as all
    expect(passesGroupFilter(shelf, 'd1', 'ungrouped')).toBe(true);
  });

  it('orders pinned items first, newest pin first, the rest as they were', () => {
    let shelf = setPinned(emptyShelf(), 'b', true, T0);
    shelf = setPinned(shelf, 'd', true, T0 + 1);
    shelf = stampOpened(shelf, 'a', T0);
    expect(pinnedFirst(shelf, ['a', 'b', 'c', 'd'], (id) => id)).toEqual(['d', 'b', 'a', 'c']);
    expect(passesGroupFilter(setPinned(shelf, 'd', false, T0 + 2), 'd', 'pinned')).toBe(false);
  });
});

describe('ShelfStorage', () => {
  it('a window with a stale copy keeps the other window’s pin and group', async () => {
    const storage = createMemoryKeyValueStorage();
    const locks = createInProcessLocks();
    const one = new ShelfStorage(storage, locks);
    const two = new ShelfStorage(storage, locks);
    await one.apply((shelf) => ({ ok: true, shelf: setPinned(shelf, 'doc-1', true, Date.now()) }));
    const created = await two.apply((shelf) => createGroup(shelf, '计划', Date.now()));
    expect(created.ok).toBe(true);
    const final = normaliseShelf(JSON.parse(storage.getItem(SHELF_KEY)!));
    expect(final.documents.get('doc-1')!.pinnedAt).not.toBeNull();
    expect(liveGroups(final).map((g) => g.name)).toEqual(['计划']);
    one.takeStored();
    expect(liveGroups(one.shelf).map((g) => g.name)).toEqual(['计划']);
  });

  it('reads unreadable data as empty and list view, and survives a failing write', async () => {
    const storage = createMemoryKeyValueStorage();
    storage.setItem(SHELF_KEY, '{not json');
    storage.setItem('nodera.library.viewMode', 'tiles');
    const failing = { ...storage, setItem: () => { throw new Error('full'); } };
    const shelves = new ShelfStorage(failing, createInProcessLocks());
    expect(shelves.shelf).toEqual(emptyShelf());
    expect(shelves.viewMode()).toBe('list');
    const outcome = await shelves.apply((shelf) => ({ ok: true, shelf: setPinned(shelf, 'd', true, T0) }));
    expect(outcome.ok).toBe(true);
    expect(isPinned(shelves.shelf, 'd')).toBe(true);
  });
});
