// The document one kernel writes into: the Loro document with its undo manager and the events its
// current write produced, the projection read from it, and the plain kernel kept in step with that
// projection. A rebuild swaps the Loro document underneath; everything else keeps this target.

import type { Container, LoroDoc, LoroEventBatch, UndoManager } from 'loro-crdt';
import type { Document } from '../model/index';
import { DocumentKernel, jsonEqual } from '../model/index';
import { KernelFailure, PROJECTION_MISMATCH } from './kernel-failures';
import type { Clock } from './kernel-types';
import { loro, pendingUpdatesOf } from './loro-runtime';
import type { Projection } from './projection';
import { readProjection } from './projection';
import type { CapturedEvent } from './projection-patch';
import { patchProjection } from './projection-patch';

interface Resources {
  doc: LoroDoc;
  undo: UndoManager | undefined;
  unsubscribe: (() => void) | undefined;
}

/** Makes the undo manager of each Loro document a target holds. */
export interface UndoManagerSource {
  manage(doc: LoroDoc): UndoManager;
}

const finalizer =
  typeof FinalizationRegistry === 'function'
    ? new FinalizationRegistry<Resources>((resources) => freeResources(resources))
    : undefined;

function freeResources(resources: Resources): void {
  try {
    resources.unsubscribe?.();
    resources.undo?.free();
    resources.doc.free();
  } catch {
    // Already freed.
  }
}

/** One kernel's `{doc, plain, projection}`: what its writes change and read back. */
export class CrdtTarget {
  /** The Loro document now; `swapDoc` replaces it. */
  doc: LoroDoc;
  /** The document as the CRDT holds it; callers must not modify it. */
  projection: Projection;
  /** The diff events of the current write, for patching the projection. */
  captured: CapturedEvent[] = [];
  private resources: Resources;
  /** The plain kernel in step with the projection; rebuilt on first use after imports and undo. */
  private plainKernel: DocumentKernel | undefined;

  constructor(
    doc: LoroDoc,
    projection: Projection,
    private readonly clock: Clock,
    private readonly undoSource: UndoManagerSource | undefined,
  ) {
    this.doc = doc;
    this.projection = projection;
    this.resources = this.hold(doc);
  }

  /** The plain kernel holding the projection's document. */
  get plain(): DocumentKernel {
    this.plainKernel ??= DocumentKernel.fromPortable(this.projection.document, { now: this.clock });
    return this.plainKernel;
  }

  set plain(kernel: DocumentKernel) {
    this.plainKernel = kernel;
  }

  /** Forgets the plain kernel: the projection changed behind it. */
  dropPlain(): void {
    this.plainKernel = undefined;
  }

  /** Puts the plain kernel back in step with `projection` after a refused write. */
  resync(projection: Projection): void {
    this.projection = projection;
    this.plainKernel = undefined;
  }

  /** Starts collecting the events of a new write. */
  startCapture(): void {
    this.captured = [];
  }

  /** Commits the pending operations under `origin`. */
  commit(origin: string): void {
    this.doc.commit({ origin, timestamp: 0 });
  }

  /** The updates that still wait for their dependencies. */
  pendingUpdates(): Uint8Array[] {
    return pendingUpdatesOf(this.doc);
  }

  /** Re-reads the whole projection, requiring it to equal `expected` when given. */
  refreshFull(expected: Document | undefined): void {
    const projection = readProjection(this.doc);
    if (expected && !jsonEqual(projection.document, expected)) throw new KernelFailure('UPDATE_INVALID', PROJECTION_MISMATCH);
    this.projection = projection;
  }

  /** Re-reads what the captured events changed, patching the projection where it can. */
  refreshFromEvents(before: Projection): void {
    const patched = patchProjection(this.doc, before, this.captured);
    if (patched) this.projection = patched;
    else this.refreshFull(undefined);
    this.plainKernel = undefined;
  }

  /** Replaces the Loro document (a rebuild), freeing the old one with its undo manager. */
  swapDoc(doc: LoroDoc): void {
    const old = this.resources;
    finalizer?.unregister(old);
    old.unsubscribe?.();
    old.undo?.free();
    old.doc.free();
    this.doc = doc;
    this.resources = this.hold(doc);
  }

  /**
   * Runs a write that no observer sees: the event capture is stopped and the undo manager freed
   * (Loro would otherwise diff every container the write makes), then both are made again, the
   * manager with empty stacks.
   */
  unobserved<T>(write: () => T): T {
    const resources = this.resources;
    resources.unsubscribe?.();
    resources.unsubscribe = undefined;
    resources.undo?.free();
    resources.undo = undefined;
    try {
      return write();
    } finally {
      resources.unsubscribe = this.doc.subscribe((batch) => this.onEvents(batch));
      resources.undo = this.undoSource?.manage(this.doc);
    }
  }

  /** Frees the Loro document for good. */
  free(): void {
    finalizer?.unregister(this.resources);
    freeResources(this.resources);
  }

  private hold(doc: LoroDoc): Resources {
    const resources: Resources = { doc, undo: undefined, unsubscribe: undefined };
    resources.unsubscribe = doc.subscribe((batch) => this.onEvents(batch));
    resources.undo = this.undoSource?.manage(doc);
    finalizer?.register(this, resources, resources);
    return resources;
  }

  private onEvents(batch: LoroEventBatch): void {
    for (const event of batch.events) {
      const diff = event.diff;
      const captured: CapturedEvent = { target: event.target, path: event.path, kind: diff.type };
      if (diff.type === 'tree') captured.tree = diff.diff;
      else if (diff.type === 'map') {
        const keys = Object.keys(diff.updated);
        captured.keys = keys;
        captured.added = keys.flatMap((key) => {
          const value = diff.updated[key];
          return loro().isContainer(value) ? [(value as Container).id] : [];
        });
        captured.flagged = keys.filter((key) => diff.updated[key] === true);
      }
      this.captured.push(captured);
    }
  }
}
