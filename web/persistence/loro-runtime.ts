// The Loro module in use. Pages and workers load the WebAssembly build asynchronously; Node (unit
// tests, benchmarks) loads the Node build. Kernels are built synchronously, so `loadLoro` must have
// finished before the first kernel is made. Documents are made here too, with the settings every
// kernel document shares.

import type * as LoroTypes from 'loro-crdt';

/** The parts of the Loro module the kernel uses. */
export type LoroModule = Pick<
  typeof LoroTypes,
  'LoroDoc' | 'UndoManager' | 'VersionVector' | 'decodeImportBlobMeta' | 'isContainer' | 'LoroMap' | 'LoroMovableList'
>;

let loaded: LoroModule | undefined;
let loading: Promise<LoroModule> | undefined;

function isNode(): boolean {
  const proc = (globalThis as { process?: { versions?: { node?: string } } }).process;
  return typeof proc?.versions?.node === 'string';
}

async function loadForNode(): Promise<LoroModule> {
  // A computed specifier keeps the page bundler from pulling the Node build into the page.
  const specifier = ['loro', 'crdt'].join('-');
  return (await import(/* @vite-ignore */ specifier)) as LoroModule;
}

let compiled: Promise<WebAssembly.Module> | undefined;
let given: WebAssembly.Module | undefined;

async function compile(): Promise<WebAssembly.Module> {
  const { default: wasmUrl } = await import('loro-crdt/web/loro_wasm_bg.wasm?url');
  try {
    return await WebAssembly.compileStreaming(fetch(wasmUrl));
  } catch {
    // A server that does not label the bytes as WebAssembly: compiled from the whole body instead.
    return WebAssembly.compile(await (await fetch(wasmUrl)).arrayBuffer());
  }
}

/** The engine's WebAssembly module, compiled once per page or worker; a worker given it need not compile it again. */
export function compiledLoroModule(): Promise<WebAssembly.Module> {
  compiled ??= given ? Promise.resolve(given) : compile();
  compiled.catch(() => (compiled = undefined));
  return compiled;
}

/** Makes the engine's later load instantiate `module`, compiled elsewhere, instead of compiling it. */
export function useCompiledLoro(module: WebAssembly.Module): void {
  given = module;
}

async function loadForPage(): Promise<LoroModule> {
  const [{ default: init }, web, module] = await Promise.all([import('loro-crdt/web/loro_wasm.js'), import('loro-crdt/web'), compiledLoroModule()]);
  await init({ module_or_path: module });
  return web as unknown as LoroModule;
}

/** Loads the CRDT engine once; later calls share the first load. */
export function loadLoro(): Promise<LoroModule> {
  if (loaded) return Promise.resolve(loaded);
  loading ??= (isNode() ? loadForNode() : loadForPage()).then(
    (module) => {
      loaded = module;
      return module;
    },
    (error: unknown) => {
      loading = undefined;
      throw error;
    },
  );
  return loading;
}

/** The loaded engine; throws when `loadLoro` has not finished. */
export function loro(): LoroModule {
  if (!loaded) throw new Error('Loro is not loaded yet: await loadLoro() first');
  return loaded;
}

/** A fresh Loro document as the kernel uses them: no wall-clock timestamps, optionally as `peerId`. */
export function newLoroDoc(peerId?: bigint | number | string): LoroTypes.LoroDoc {
  const doc = new (loro().LoroDoc)();
  doc.setRecordTimestamp(false);
  if (peerId !== undefined) doc.setPeerId(peerId as bigint);
  return doc;
}

/** The updates a document holds that still wait for their dependencies: none or one blob. */
export function pendingUpdatesOf(doc: LoroTypes.LoroDoc): Uint8Array[] {
  const pending = doc.exportPendingUpdates();
  return pending && pending.length > 0 ? [pending] : [];
}
