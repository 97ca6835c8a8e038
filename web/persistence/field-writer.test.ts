import type { LoroDoc } from 'loro-crdt';
import { beforeAll, describe, expect, it } from 'vitest';
import type { JsonValue } from '../model/index';
import { reconcileList, writeRecord } from './field-writer';
import { loadLoro, loro } from './loro-runtime';

beforeAll(async () => {
  await loadLoro();
});

function docWith(value: Record<string, JsonValue>): LoroDoc {
  const doc = new (loro().LoroDoc)();
  writeRecord(doc.getMap('m'), value);
  doc.commit();
  return doc;
}

describe('writeRecord', () => {
  it('writes nested values, deletes absent keys and replaces a value of another kind', () => {
    const doc = docWith({ title: 'T', style: { color: '#fff' }, links: [{ href: 'a' }], n: 1 });
    writeRecord(doc.getMap('m'), { title: 'T2', style: 'plain', n: [1, 2] });
    doc.commit();
    expect(doc.getMap('m').toJSON()).toEqual({ title: 'T2', style: 'plain', n: [1, 2] });
  });

  it('merges concurrent edits of different fields and of one text', () => {
    const a = docWith({ title: 'hello', note: { format: 'plain', text: 'abc' } });
    const b = a.fork();
    writeRecord(a.getMap('m'), { title: 'hello world', note: { format: 'plain', text: 'abc' } });
    writeRecord(b.getMap('m'), { title: 'oh hello', note: { format: 'markdown', text: 'abc' } });
    a.commit();
    b.commit();
    a.import(b.export({ mode: 'update' }));
    expect(a.getMap('m').toJSON()).toEqual({ title: 'oh hello world', note: { format: 'markdown', text: 'abc' } });
  });
});

describe('reconcileList', () => {
  const cases: Array<[string, JsonValue[], JsonValue[]]> = [
    ['reorder records by id', [{ id: 'a', v: 1 }, { id: 'b', v: 2 }, { id: 'c', v: 3 }], [{ id: 'c', v: 3 }, { id: 'a', v: 1 }, { id: 'b', v: 2 }]],
    ['insert, change and drop', [{ id: 'a', v: 1 }, { id: 'b', v: 2 }], [{ id: 'x', v: 0 }, { id: 'a', v: 9 }]],
    ['scalars', ['a', 'b', 'c', 'b'], ['b', 'c', 'd']],
    ['records without id', [{ href: 'a' }, { href: 'b' }], [{ href: 'b', label: 'B' }]],
    ['nested lists', [[1, 2], [3]], [[3], [1, 2, 4]]],
    ['to empty', [1, 2, 3], []],
  ];

  it.each(cases)('%s', (_name, from, to) => {
    const doc = new (loro().LoroDoc)();
    const list = doc.getMap('m').ensureMergeableMovableList('l');
    reconcileList(list, from);
    doc.commit();
    reconcileList(list, to);
    doc.commit();
    expect(list.toJSON()).toEqual(to);
  });

  it('moves a record rather than re-creating it, so a concurrent edit of it survives', () => {
    const a = new (loro().LoroDoc)();
    const list = a.getMap('m').ensureMergeableMovableList('l');
    reconcileList(list, [{ id: 'a', label: 'first' }, { id: 'b', label: 'second' }]);
    a.commit();
    const b = a.fork();
    reconcileList(list, [{ id: 'b', label: 'second' }, { id: 'a', label: 'first' }]);
    a.commit();
    reconcileList(b.getMap('m').ensureMergeableMovableList('l'), [{ id: 'a', label: 'first!' }, { id: 'b', label: 'second' }]);
    b.commit();
    a.import(b.export({ mode: 'update' }));
    expect(list.toJSON()).toEqual([{ id: 'b', label: 'second' }, { id: 'a', label: 'first!' }]);
  });
});
