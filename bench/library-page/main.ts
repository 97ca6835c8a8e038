// Page side of the library benchmarks in Chromium: a library of stored documents in the real
// browser database, the home screen drawing its first rows after the page starts (against the
// repository's hydrate alone), the content search with no hit (against loading every document
// on the page, and against a substring scan of the same titles in memory), and the search worker's
// start until "ready" (against an empty module worker).
import { h, render } from 'preact';
import { LibraryScreen } from '../../web/app';
import { DOCUMENT_DATABASE, DocumentRepository, LoroKernel, createIndexedDBDocumentStore, defaultRepository, loadLoro, loadStoredDocument } from '../../web/persistence';
import { searchLibraryText, startSearchWorker } from '../../web/search';
import { documentWithTopics } from '../../web/test-fixtures/topic-documents';

function deleteDatabase(name: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.deleteDatabase(name);
    request.onsuccess = () => resolve();
    request.onerror = () => reject(request.error ?? new Error('delete failed'));
  });
}

/** Stores `documents` documents of `topics` topics, titled like a library; the catalog lists them. */
async function seed(documents: number, topics: number): Promise<void> {
  localStorage.clear();
  await deleteDatabase(DOCUMENT_DATABASE);
  await loadLoro();
  const store = createIndexedDBDocumentStore();
  const repository = new DocumentRepository({ store });
  for (let d = 0; d < documents; d++) {
    const kernel = LoroKernel.fromPortable({ ...documentWithTopics(topics, 5, `library-${d}`), title: `文档 ${d} 季度计划` });
    await repository.saveKernel(kernel);
    kernel.dispose();
  }
  store.close();
}

/** Milliseconds from the page's start until the home screen drew its first row. */
function libraryFirstRows(): Promise<number> {
  const root = document.getElementById('root')!;
  return new Promise((resolve) => {
    const seen = new MutationObserver(() => {
      if (!root.querySelector('.library-row')) return;
      seen.disconnect();
      requestAnimationFrame(() => resolve(performance.now()));
    });
    seen.observe(root, { childList: true, subtree: true });
    render(h(LibraryScreen, null), root);
  });
}

/** Milliseconds from the page's start until the repository's hydrate finished. */
async function hydrateAlone(): Promise<number> {
  await defaultRepository().hydrate();
  return performance.now();
}

function ids(): string[] {
  const catalog = JSON.parse(localStorage.getItem('nodera.web.catalog.v1') ?? '[]') as Array<{ documentId: string }>;
  return catalog.map((item) => item.documentId);
}

/** The content search for a text no document holds: milliseconds of one run. */
async function searchNoHit(): Promise<number> {
  const start = performance.now();
  const result = await searchLibraryText(DOCUMENT_DATABASE, '没有这段文字', ids());
  if (result.completed !== result.total || result.matches.size > 0) throw new Error('the search did not read every document');
  return performance.now() - start;
}

/** Loading every document on the page the way the worker does, with its portable copy: milliseconds. */
async function loadLoop(): Promise<number> {
  await loadLoro();
  const store = createIndexedDBDocumentStore({ readOnly: true });
  const start = performance.now();
  for (const id of ids()) {
    const loaded = await loadStoredDocument(store, id);
    if (!loaded) throw new Error(`${id} did not load`);
    loaded.kernel.toPortable();
    loaded.kernel.dispose();
  }
  const elapsed = performance.now() - start;
  store.close();
  return elapsed;
}

/** A substring scan of the same topic titles held in memory: milliseconds. */
async function titleScan(): Promise<number> {
  await loadLoro();
  const store = createIndexedDBDocumentStore({ readOnly: true });
  const titles: string[] = [];
  for (const id of ids()) {
    const loaded = (await loadStoredDocument(store, id))!;
    for (const sheet of loaded.kernel.toPortable().sheets) for (const node of sheet.nodes) titles.push(node.title);
    loaded.kernel.dispose();
  }
  store.close();
  const start = performance.now();
  let found = 0;
  for (const title of titles) if (title.toLocaleLowerCase().includes('没有这段文字')) found += 1;
  if (found > 0) throw new Error('unexpected hit');
  return performance.now() - start;
}

/** Median milliseconds from starting a worker until its "ready", over `rounds` starts. */
async function workerReady(kind: 'search' | 'empty', rounds: number): Promise<number> {
  const times: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const start = performance.now();
    const worker = kind === 'search' ? (startSearchWorker() as unknown as Worker) : new Worker(new URL('./empty-worker.ts', import.meta.url), { type: 'module' });
    await new Promise<void>((resolve) => (worker.onmessage = () => resolve()));
    times.push(performance.now() - start);
    worker.terminate();
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)]!;
}

(window as unknown as { libraryBench: unknown }).libraryBench = { seed, libraryFirstRows, hydrateAlone, searchNoHit, loadLoop, titleScan, workerReady };
