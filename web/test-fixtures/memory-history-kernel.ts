// A local undo history over the plain document kernel, for documents that are not kept in the
// CRDT kernel (and for tests). An undo step restores the document as it was before the step;
// only the state before each step is copied, the state after is taken when the step is undone.

import { DocumentKernel, NoderaError, type Command, type Document, type KernelListener, type KernelNode, type SheetSummary } from '../model/index';
import type { EditingKernel, KernelWriteResult } from '../editing/index';
import { NO_LOCAL_CONTRIBUTION_TO_UNDO } from '../persistence/index';

interface Step {
  before: Document;
  after?: Document;
}

/** Whole-document copies are kept per step, so the depth is bounded well below the CRDT's 1000. */
export const MEMORY_HISTORY_STEPS = 200;

/** An editing kernel over the plain document kernel with a whole-document undo history. */
export class MemoryHistoryKernel implements EditingKernel {
  private readonly undoSteps: Step[] = [];
  private redoSteps: Step[] = [];
  private groupOpen = false;
  private groupHasStep = false;
  private cached: { version: number; document: Document } | undefined;

  constructor(private readonly kernel: DocumentKernel) {}

  static fromPortable(document: Document): MemoryHistoryKernel {
    return new MemoryHistoryKernel(DocumentKernel.fromPortable(document));
  }

  get documentId(): string {
    return this.kernel.documentId;
  }
  get version(): number {
    return this.kernel.version;
  }

  toPortableReadonly(): Document {
    if (this.cached?.version !== this.kernel.version) {
      this.cached = { version: this.kernel.version, document: this.kernel.toPortable() };
    }
    return this.cached.document;
  }

  listSheets(): SheetSummary[] {
    return this.kernel.listSheets();
  }
  getNode(sheetId: string, nodeId: string): KernelNode | undefined {
    return this.kernel.getNode(sheetId, nodeId);
  }
  subscribe(listener: KernelListener): () => void {
    return this.kernel.subscribe(listener);
  }

  applyBatch(commands: readonly Command[]): KernelWriteResult {
    const merging = this.groupOpen && this.groupHasStep;
    const before = merging ? undefined : this.toPortableReadonly();
    const result = this.kernel.applyBatch(commands);
    if (!result.ok) return result;
    const { changed, outcomes: _outcomes, ...outcome } = result;
    if (changed) {
      if (before) {
        this.undoSteps.push({ before });
        if (this.undoSteps.length > MEMORY_HISTORY_STEPS) this.undoSteps.shift();
        if (this.groupOpen) this.groupHasStep = true;
      }
      this.redoSteps = [];
    }
    return outcome;
  }

  undo(): KernelWriteResult {
    this.endUndoGroup();
    const step = this.undoSteps.pop();
    if (!step) return { ok: false, code: 'COMMAND_REJECTED', message: NO_LOCAL_CONTRIBUTION_TO_UNDO };
    step.after = this.toPortableReadonly();
    return this.replace(step.before, () => this.redoSteps.push(step));
  }

  redo(): KernelWriteResult {
    this.endUndoGroup();
    const step = this.redoSteps.pop();
    if (!step?.after) return { ok: false, code: 'COMMAND_REJECTED', message: NO_LOCAL_CONTRIBUTION_TO_UNDO };
    const after = step.after;
    step.before = this.toPortableReadonly();
    return this.replace(after, () => this.undoSteps.push(step));
  }

  canUndo(): boolean {
    return this.undoSteps.length > 0;
  }
  canRedo(): boolean {
    return this.redoSteps.length > 0;
  }

  beginUndoGroup(): void {
    this.endUndoGroup();
    this.groupOpen = true;
    this.groupHasStep = false;
  }
  endUndoGroup(): void {
    this.groupOpen = false;
    this.groupHasStep = false;
  }
  isUndoGroupOpen(): boolean {
    return this.groupOpen;
  }

  private replace(document: Document, onSuccess: () => void): KernelWriteResult {
    const before = this.toPortableReadonly();
    try {
      this.kernel.restore(document);
    } catch (error) {
      if (error instanceof NoderaError) return { ok: false, code: error.code, message: '撤销或重做未完成，请重试。' };
      throw error;
    }
    onSuccess();
    return { ok: true, appliedTo: 'memory', affectedNodeIds: changedNodeIds(before, document) };
  }
}

/** Topics whose record differs between two versions of a document, or that exist in only one. */
function changedNodeIds(a: Document, b: Document): string[] {
  const seen = new Map<string, string>();
  for (const sheet of a.sheets) for (const node of sheet.nodes) seen.set(node.id, JSON.stringify(node));
  const changed = new Set<string>();
  for (const sheet of b.sheets) {
    for (const node of sheet.nodes) {
      const old = seen.get(node.id);
      if (old !== JSON.stringify(node)) changed.add(node.id);
      seen.delete(node.id);
    }
  }
  for (const id of seen.keys()) changed.add(id);
  return [...changed];
}
