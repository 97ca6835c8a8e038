import { beforeAll, describe, expect, it } from 'vitest';
import { loadLoro } from '../persistence/index';
import { connectionTo, newMachine, openWindow } from '../test-fixtures/repository-windows';
import { documentWithTopics } from '../test-fixtures/topic-documents';
import { searchLibrary } from './library-search';
import { isCachedOutline, titlesText, type SearchableDocument, type TitleCache } from './title-cache';

beforeAll(async () => {
  await loadLoro();
});

/** A machine holding documents d0 … d{n-1}, each with `topics` topics titled "Topic i". */
async function machineWith(count: number, topics: number) {
  const machine = newMachine();
  const window = openWindow(machine);
  for (let i = 0; i < count; i += 1) await window.save(documentWithTopics(topics, 5, `d${i}`));
  return machine;
}

describe('searchLibrary', () => {
  it('stops once 200 hits are collected, cutting the last document to the budget', async () => {
    const machine = await machineWith(6, 60);
    const ids = ['d0', 'd1', 'd2', 'd3', 'd4', 'd5'];
    const result = await searchLibrary(machine.store, 'topic', ids);
    expect([...result.matches].map(([id, hits]) => [id, hits.length])).toEqual([
      ['d0', 50],
      ['d1', 50],
      ['d2', 50],
      ['d3', 50],
    ]);
    expect(result).toMatchObject({ truncated: true, truncatedDocuments: ['d0', 'd1', 'd2', 'd3'], completed: 4, total: 6, unreadable: [] });
  });

  it('drops a document deleted while it is searched and lists unreadable ones, cut and at most 50', async () => {
    const machine = await machineWith(2, 3);
    let reads = 0;
    // The second read of the states (after matching) finds d0 deleted.
    const store = connectionTo(machine.store, {
      readDocumentStates: async (ids) => {
        const states = await machine.store.readDocumentStates(ids);
        if (++reads === 2) states.set('d0', { ...states.get('d0')!, deleted: true });
        return states;
      },
    });
    const missing = Array.from({ length: 55 }, (_, i) => `gone-${i}`);
    const long = `x${'𠀀'.repeat(150)}`;
    const result = await searchLibrary(store, 'Topic 1', ['d0', 'd1', long, ...missing]);
    expect([...result.matches.keys()]).toEqual(['d1']);
    expect(result.unreadable).toHaveLength(50);
    expect(result.unreadable[0]).toBe(`x${'𠀀'.repeat(99)}…`);
    expect(result.completed).toBe(58);
  });

  it('reports progress no more often than every 100 ms', async () => {
    const machine = await machineWith(3, 1);
    const times = [50, 150, 200, 320];
    const seen: number[] = [];
    await searchLibrary(machine.store, 'zzz', ['d0', 'd1', 'd2'], (completed) => seen.push(completed), () => times.shift()!);
    expect(seen).toEqual([2]);
  });

  it('reads titles from the cache while the stored version holds, reloads after a write, and never for a deleted document', async () => {
    const machine = await machineWith(2, 3);
    const kept = new Map<string, { version: number; document: SearchableDocument }>();
    let outlinesRead = 0;
    const cache: TitleCache = {
      text: (id, version) => (kept.get(id)?.version === version ? titlesText(kept.get(id)!.document) : undefined),
      outline: async (id, version) => {
        outlinesRead += 1;
        return kept.get(id)?.version === version ? kept.get(id)!.document : undefined;
      },
      put: (id, version, document) => void kept.set(id, { version, document }),
      forget: (id) => void kept.delete(id),
      flush: async () => undefined,
      close: () => undefined,
    };
    let loads = 0;
    let deleted = false;
    const store = connectionTo(machine.store, {
      listUpdatesAfter: (id, sequence) => {
        loads += 1;
        return machine.store.listUpdatesAfter(id, sequence);
      },
      readDocumentStates: async (ids) => {
        const states = await machine.store.readDocumentStates(ids);
        if (deleted) states.set('d1', { ...states.get('d1')!, deleted: true });
        return states;
      },
    });
    const search = async (query: string) => [...(await searchLibrary(store, query, ['d0', 'd1'], undefined, undefined, cache)).matches.keys()];
    expect(await search('Topic 2')).toEqual(['d0', 'd1']);
    const coldLoads = loads;
    expect(await search('Topic 1')).toEqual(['d0', 'd1']);
    expect(loads).toBe(coldLoads);
    // A text without the query needs no outline.
    const outlinesBefore = outlinesRead;
    expect(await search('不在任何标题里')).toEqual([]);
    expect(outlinesRead).toBe(outlinesBefore);
    await openWindow(machine).update('d0', (document) => ({ ...document, sheets: [{ ...document.sheets[0]!, nodes: document.sheets[0]!.nodes.map((n) => ({ ...n, title: n.title === 'Topic 1' ? '改名' : n.title })) }] }));
    expect(await search('Topic 1')).toEqual(['d1']);
    expect(await search('改名')).toEqual(['d0']);
    expect(loads).toBeGreaterThan(coldLoads);
    deleted = true;
    expect(await search('Topic')).toEqual(['d0']);
    expect(kept.has('d1')).toBe(false);
  });

  it('matches a cached text exactly as titles one by one, whatever the letter case around the line breaks', () => {
    // A final capital sigma lower-cases by what follows it: the line break must end the word as the title's end does.
    const document: SearchableDocument = { sheets: [{ id: 's', title: 'S', nodes: ['ΟΔΟΣ', 'ΑΒ', 'İstanbul'].map((title, i) => ({ id: `n${i}`, title, children: [] })) }] };
    const text = titlesText(document).toLocaleLowerCase();
    for (const node of document.sheets[0]!.nodes) expect(text).toContain(node.title.toLocaleLowerCase());
  });

  it('takes only well-formed cache records', () => {
    const good = { documentId: 'd', version: 3, sheets: [{ id: 's', title: 'S', nodes: [{ id: 'n', title: 'N', children: [] }] }] };
    expect(isCachedOutline(good)).toBe(true);
    for (const bad of [null, { ...good, version: '3' }, { ...good, sheets: [{ id: 's', title: 'S', nodes: [{ id: 'n', title: 7, children: [] }] }] }]) {
      expect(isCachedOutline(bad)).toBe(false);
    }
  });
});
