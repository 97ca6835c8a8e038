// What the repository remembers of recently written documents, so that the common save appends a
// delta without reading the stored state back: per document its projection and, when known to
// equal the stored state, the sequence, version vector and lineage of that state.

import type { Document } from '../model/index';
import type { Lineage } from './kernel-types';
import type { LoroKernel } from './loro-kernel';

const CAPACITY = 8;

/** The stored state a cached projection is known to equal. */
export interface CommittedState {
  /** The store's `localCommitted` for the document. */
  sequence: number;
  /** The encoded version vector of the stored state. */
  versionVector: Uint8Array;
  lineage: Lineage;
  /** The stored state is still the legacy JSON form. */
  legacy: boolean;
  /** The document was migrated from JSON and not yet bound to a new causal base. */
  allowLegacyRebase: boolean;
}

/** One remembered document. */
export interface CachedProjection {
  /** The portable document; shared, never to be modified. */
  document: Document;
  /** The full snapshot, when it was exported anyway. */
  snapshot?: Uint8Array;
  pendingUpdates: readonly Uint8Array[];
  committed?: CommittedState;
}

/** The last eight documents written, the least recently written dropped first. */
export class ProjectionCache {
  private readonly entries = new Map<string, CachedProjection>();

  get(documentId: string): CachedProjection | undefined {
    return this.entries.get(documentId);
  }

  /** The committed state of a native document without pending updates, or undefined. */
  committedNative(documentId: string): CommittedState | undefined {
    const entry = this.entries.get(documentId);
    const committed = entry?.committed;
    return committed && !committed.legacy && entry.pendingUpdates.length === 0 ? committed : undefined;
  }

  set(documentId: string, entry: CachedProjection): void {
    this.entries.delete(documentId);
    this.entries.set(documentId, entry);
    if (this.entries.size > CAPACITY) this.entries.delete(this.entries.keys().next().value!);
  }

  /** Remembers the kernel's state as the stored one at `sequence`: the kernel holds exactly what is stored. */
  rememberKernel(kernel: LoroKernel, sequence: number, allowLegacyRebase: boolean): void {
    this.set(kernel.documentId, {
      document: kernel.toPortableReadonly(),
      pendingUpdates: [],
      committed: { sequence, versionVector: kernel.exportVersionVector(), lineage: kernel.getLineage(), legacy: false, allowLegacyRebase },
    });
  }

  drop(documentId: string): void {
    this.entries.delete(documentId);
  }
}
