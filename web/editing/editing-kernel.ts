// What the editor session needs from the document kernel that holds the open document: the
// command rules of the document model plus a local undo history. The CRDT kernel offers this
// surface; `MemoryHistoryKernel` offers it over the plain kernel.

import type { Command, CommandFailure, CommandSuccess, Document, KernelListener, SheetSummary } from '../model';
import type { KernelNode } from '../model';

/** What a kernel write answers: the change applied, or why not. */
export type KernelWriteResult = CommandSuccess | CommandFailure;

/** The kernel surface the editor session edits through. */
export interface EditingKernel {
  readonly documentId: string;
  /** Counts applied changes; a change of it means the document changed. */
  readonly version: number;
  /** The current document; shared, never to be modified. */
  toPortableReadonly(): Document;
  listSheets(): SheetSummary[];
  getNode(sheetId: string, nodeId: string): KernelNode | undefined;
  applyBatch(commands: readonly Command[]): KernelWriteResult;
  undo(): KernelWriteResult;
  redo(): KernelWriteResult;
  canUndo(): boolean;
  canRedo(): boolean;
  beginUndoGroup(): KernelWriteResult | void;
  endUndoGroup(): void;
  isUndoGroupOpen(): boolean;
  subscribe(listener: KernelListener): () => void;
}
