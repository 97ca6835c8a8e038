// What a kernel can rebuild its document from: the snapshot at the last history reset (with the
// updates then pending), the delta of every write since, and the journal of those writes, which
// runs them again together with local history.

import type { LoroDoc, VersionVector } from 'loro-crdt';
import type { Command, Document } from '../model/index';
import { blobListsEqual } from './bytes-equal';
import { HistoryJournal } from './history-journal';
import type { JournalEntry } from './history-journal';
import { newLoroDoc, pendingUpdatesOf } from './loro-runtime';

/** The state before a write, to rebuild from when the write fails half-way. */
export interface WriteMark {
  version: VersionVector;
  deltas: number;
  journal: number;
  pending: Uint8Array[];
}

/** Runs the local writes of journal entries again, each as it first ran. */
export interface WriteRunner {
  replayCommands(commands: Command[], stamps: number[]): { ok: boolean };
  replayProjection(document: Document, recordHistory: boolean): { ok: boolean };
  beginGroup(): { ok: boolean };
  endGroup(): void;
  step(isUndo: boolean): { ok: boolean };
}

/** Runs the imports of journal entries again. */
export interface ImportRunner {
  replayImport(blobs: readonly Uint8Array[]): { ok: boolean };
}

/** A journal entry that did not replay as it first ran; the caller rebuilds without history. */
export class ReplayFailure extends Error {}

/** The journal, the replay base and the kept deltas of one kernel. */
export class ReplayLog {
  /** Every local write, group mark, undo, redo and import since the last history reset. */
  readonly journal = new HistoryJournal();
  /** Counts history resets: a checkpoint taken before the last one is obsolete. */
  epoch = 0;
  private base: Uint8Array[];
  private deltas: Uint8Array[] = [];

  /** `base`: the snapshot the history starts from and the updates then pending. */
  constructor(base: Uint8Array[]) {
    this.base = base;
  }

  /** How many deltas are kept. */
  get deltaCount(): number {
    return this.deltas.length;
  }

  /** Marks the state before a write. */
  mark(doc: LoroDoc): WriteMark {
    return { version: doc.oplogVersion(), deltas: this.deltas.length, journal: this.journal.length, pending: pendingUpdatesOf(doc) };
  }

  /** After a successful write: keeps its delta so that the state can be rebuilt exactly. */
  keepDelta(doc: LoroDoc, mark: WriteMark): void {
    try {
      this.deltas.push(doc.export({ mode: 'update', from: mark.version }));
    } finally {
      mark.version.free();
    }
  }

  /** Keeps a delta the caller exported itself. */
  keep(delta: Uint8Array): void {
    this.deltas.push(delta);
  }

  /** The deltas of the first `count` writes. */
  keptUpTo(count: number): Uint8Array[] {
    return this.deltas.slice(0, count);
  }

  /** Whether exactly `expected` was kept since the base, byte for byte. */
  keptExactly(expected: readonly Uint8Array[]): boolean {
    return blobListsEqual(this.deltas, expected);
  }

  /** A new document at the base, for the journal to run on; the kept deltas are dropped. */
  startReplay(peerId: string): LoroDoc {
    const doc = newLoroDoc(peerId);
    doc.importBatch(this.base);
    this.deltas = [];
    return doc;
  }

  /** A new document at the base with `kept` imported on top (then `pending`); only `kept` stays kept. */
  rebuildFrom(peerId: string, kept: Uint8Array[], pending: readonly Uint8Array[]): LoroDoc {
    const doc = newLoroDoc(peerId);
    doc.importBatch([...this.base, ...kept]);
    for (const blob of pending) doc.import(blob);
    this.deltas = kept;
    return doc;
  }

  /** History starts again from `base`, with nothing kept and an empty journal. */
  rebase(base: Uint8Array[]): void {
    this.base = base;
    this.deltas = [];
    this.resetJournal();
  }

  /** Empties the journal for a history reset. */
  resetJournal(): void {
    this.journal.clear();
    this.epoch += 1;
  }
}

/** Runs `entries` again; throws `ReplayFailure` at the first that does not go through. */
export function replayEntries(entries: readonly JournalEntry[], writes: WriteRunner, imports: ImportRunner): void {
  for (const entry of entries) {
    let outcome: { ok: boolean };
    switch (entry.kind) {
      case 'command': {
        const { commands, stamps } = entry.payload as { commands: Command[]; stamps: number[] };
        outcome = writes.replayCommands(commands, stamps);
        break;
      }
      case 'projection': {
        const { document } = entry.payload as { document: Document };
        outcome = writes.replayProjection(document, entry.undoable !== false);
        break;
      }
      case 'import':
        outcome = imports.replayImport(entry.payload as Uint8Array[]);
        break;
      case 'group-begin':
        outcome = writes.beginGroup();
        break;
      case 'group-end':
        writes.endGroup();
        outcome = { ok: true };
        break;
      case 'undo':
      case 'redo':
        outcome = writes.step(entry.kind === 'undo');
        break;
    }
    if (!outcome.ok) throw new ReplayFailure(`journal entry ${entry.kind} did not replay`);
  }
}
