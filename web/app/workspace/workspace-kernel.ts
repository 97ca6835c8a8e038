// The kernel a workspace reads and changes its document through, and how a document is opened
// by id: a new blank document, a built-in sample, or nothing.

import {
  DocumentKernel,
  defaultIdGenerator,
  type BatchOutcome,
  type Command,
  type CommandOutcome,
  type Document,
  type KernelListener,
} from '../../model/index';
import { sampleDocument } from '../samples/index';

/** The surface the workspace needs; the document kernels provide it. */
export interface WorkspaceKernel {
  apply(command: Command): CommandOutcome;
  applyBatch(commands: readonly Command[]): BatchOutcome;
  toPortable(): Document;
  subscribe(listener: KernelListener): () => void;
}

export const NEW_DOCUMENT_ID = 'new';
export const UNTITLED_DOCUMENT = '未命名文档';
export const FIRST_SHEET_TITLE = '图页 1';

export type OpenResult = { ok: true; kernel: WorkspaceKernel } | { ok: false; message: string };

export function openWorkspaceDocument(documentId: string): OpenResult {
  if (documentId === NEW_DOCUMENT_ID) {
    const ids = defaultIdGenerator;
    const kernel = DocumentKernel.createEmpty(
      ids.next('doc'),
      UNTITLED_DOCUMENT,
      ids.next('sheet'),
      FIRST_SHEET_TITLE,
      ids.next('node'),
      '',
      { type: 'mindmap', direction: 'right' },
    );
    return { ok: true, kernel };
  }
  const sample = sampleDocument(documentId);
  if (sample) return { ok: true, kernel: DocumentKernel.fromPortable(sample) };
  return { ok: false, message: `找不到文档「${documentId}」` };
}
