// Page side of the document-store benchmarks in Chromium: title keystrokes saved through the persist
// queue and the repository into the real browser database, and the library's hydrate of many
// stored documents. Performance marks bracket the saves and the store's writes, so that the
// driver can read the main thread's share of each from a trace.
import type { DocumentStore, LoroKernel, PersistQueue } from '../../web/persistence';
import { DOCUMENT_DATABASE, DocumentRepository, LoroKernel as Kernel, createIndexedDBDocumentStore, loadLoro, openDocument } from '../../web/persistence';
import { documentWithTopics } from '../../web/test-fixtures/topic-documents';
import { saved } from '../persist-settled';

/** One keystroke: the title change, the save until committed, and the save's synchronous steps. */
export interface KeystrokeFigure {
  apply: number;
  committed: number;
  snapshot: number;
  delta: number;
}

/** Frame intervals seen while something ran, and how long it ran. */
export interface FrameFigures {
  wall: number;
  frames: number[];
}

/** What `openToFrame` measured: opening a stored document until the next frame. */
export interface OpenFigures {
  open: number;
  hydrated: number;
}

function deleteDatabase(name: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.deleteDatabase(name);
    request.onsuccess = () => resolve();
    request.onerror = () => reject(request.error ?? new Error('delete failed'));
  });
}

const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** The store with marks around its appends and checkpoint writes (its operations are plain functions). */
function markedStore(store: DocumentStore): DocumentStore {
  const marked =
    <A extends unknown[], R>(name: string, write: (...args: A) => Promise<R>) =>
    (...args: A): Promise<R> => {
      performance.mark(`${name}:start`);
      return write(...args).finally(() => performance.mark(`${name}:end`));
    };
  return { ...store, appendUpdate: marked('append', store.appendUpdate), writeCheckpoint: marked('checkpoint', store.writeCheckpoint) };
}

/** Adds the synchronous time of `kernel[method]` to `totals` on every call. */
function timeMethod(kernel: LoroKernel, method: 'checkpoint' | 'exportSnapshot' | 'exportUpdates', totals: { value: number }): void {
  const original = kernel[method].bind(kernel) as (...args: unknown[]) => unknown;
  (kernel as unknown as Record<string, unknown>)[method] = (...args: unknown[]) => {
    const start = performance.now();
    try {
      return original(...args);
    } finally {
      totals.value += performance.now() - start;
    }
  };
}

interface Session {
  store: DocumentStore;
  kernel: LoroKernel;
  persist: PersistQueue;
  snapshot: { value: number };
  delta: { value: number };
  topics: number;
  title: string;
}

let session: Session | undefined;

async function freshDatabase(): Promise<void> {
  await loadLoro();
  localStorage.clear();
  await deleteDatabase(DOCUMENT_DATABASE);
}

/** Stores a document of `topics` topics and opens it for editing, as the editor does. */
async function prepare(topics: number): Promise<void> {
  await freshDatabase();
  const store = markedStore(createIndexedDBDocumentStore());
  const repository = new DocumentRepository({ store });
  const documentId = `doc-${topics}`;
  const seed = Kernel.fromPortable(documentWithTopics(topics, 5, documentId));
  await repository.saveKernel(seed);
  seed.dispose();
  const opened = await openDocument(documentId, { repository });
  if (!opened.ok) throw new Error(opened.message);
  const snapshot = { value: 0 };
  const delta = { value: 0 };
  // A save exports the full snapshot only for a checkpoint, or takes the kernel's checkpoint on its slow path.
  timeMethod(opened.kernel, 'checkpoint', snapshot);
  timeMethod(opened.kernel, 'exportSnapshot', snapshot);
  timeMethod(opened.kernel, 'exportUpdates', delta);
  session = { store, kernel: opened.kernel, persist: opened.persist, snapshot, delta, topics, title: '' };
}

/** Types `count` characters into topic titles, each saved (as the editor saves it) and committed before the next. */
async function type(count: number): Promise<KeystrokeFigure[]> {
  const current = session!;
  const figures: KeystrokeFigure[] = [];
  for (let i = 0; i < count; i++) {
    current.title += String.fromCharCode(97 + (i % 26));
    current.snapshot.value = 0;
    current.delta.value = 0;
    const nodeId = `n${(i * 7) % current.topics}`;
    const committed = saved(current.persist);
    const start = performance.now();
    const outcome = current.kernel.apply({ type: 'node.setTitle', sheetId: 'sheet-1', nodeId, title: current.title });
    if (!outcome.ok) throw new Error(outcome.message);
    const applied = performance.now();
    performance.mark('save:start');
    await committed;
    performance.mark('save:end');
    if (current.persist.hasLocalWriteFailed()) throw new Error('a save failed');
    figures.push({ apply: applied - start, committed: performance.now() - applied, snapshot: current.snapshot.value, delta: current.delta.value });
    await nextTurn();
  }
  return figures;
}

/** Disposes the open document and closes the store. */
async function finish(): Promise<void> {
  const current = session!;
  session = undefined;
  await current.persist.flushPersist();
  current.persist.dispose();
  current.kernel.dispose();
  current.store.close();
}

/** Stores `documents` documents of `topics` topics each, listed in the catalog. */
async function seedLibrary(documents: number, topics: number): Promise<void> {
  await freshDatabase();
  const store = createIndexedDBDocumentStore();
  const repository = new DocumentRepository({ store });
  for (let d = 0; d < documents; d++) {
    const kernel = Kernel.fromPortable(documentWithTopics(topics, 5, `library-${d}`));
    await repository.saveKernel(kernel);
    kernel.dispose();
  }
  store.close();
}

/** Frame intervals while `work` runs (or for `idleMs` with nothing running). */
async function framesDuring(work: (() => Promise<unknown>) | number): Promise<FrameFigures> {
  const frames: number[] = [];
  let running = true;
  await nextFrame();
  // When each frame's callback actually ran: the frame's own time stamp hides a late frame.
  let last = performance.now();
  const loop = () => {
    const now = performance.now();
    frames.push(now - last);
    last = now;
    if (running) requestAnimationFrame(loop);
  };
  requestAnimationFrame(loop);
  const start = performance.now();
  if (typeof work === 'number') await new Promise((resolve) => setTimeout(resolve, work));
  else await work();
  const wall = performance.now() - start;
  running = false;
  await nextFrame();
  return { wall, frames };
}

/** Loads the library of a fresh repository over the stored documents, bracketed by marks. */
async function hydrate(): Promise<FrameFigures> {
  const store = createIndexedDBDocumentStore();
  const repository = new DocumentRepository({ store });
  const figures = await framesDuring(async () => {
    performance.mark('hydrate:start');
    const result = await repository.hydrate();
    performance.mark('hydrate:end');
    if (result.recoveredCount === 0) throw new Error('hydrate loaded nothing');
  });
  store.close();
  return figures;
}

/** Frame intervals with nothing running, for `ms` milliseconds. */
function idleFrames(ms: number): Promise<FrameFigures> {
  return framesDuring(ms);
}

/**
 * Opens stored document `documentId` and waits for the next frame, alone or while a fresh
 * repository's hydrate runs beside it (started just before the open).
 */
async function openToFrame(documentId: string, withHydrate: boolean): Promise<OpenFigures> {
  const store = createIndexedDBDocumentStore();
  const repository = new DocumentRepository({ store });
  const start = performance.now();
  const hydrating = withHydrate ? repository.hydrate() : Promise.resolve();
  const opened = await openDocument(documentId, { repository });
  if (!opened.ok) throw new Error(opened.message);
  opened.kernel.toPortableReadonly();
  await nextFrame();
  const open = performance.now() - start;
  await hydrating;
  const hydrated = performance.now() - start;
  opened.persist.dispose();
  opened.kernel.dispose();
  store.close();
  return { open, hydrated };
}

(window as unknown as { storeBench: unknown }).storeBench = { prepare, type, finish, seedLibrary, hydrate, idleFrames, openToFrame };
