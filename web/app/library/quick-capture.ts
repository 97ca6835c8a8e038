// Quick capture ("快速记录"): a line of text, and optionally a web address, appended as a new child
// of the first sheet's root in a local document, in one saved update. The target is the document
// chosen last (remembered after a capture), else the inbox "收件箱" (made when missing). A chosen
// document that is gone sends the line, with the reason, to the recovery inbox "本地恢复收件箱".

import {
  DOCUMENT_FORMAT,
  DOCUMENT_FORMAT_VERSION,
  FIRST_SHEET_TITLE,
  defaultIdGenerator,
  formatTimestamp,
  type Document,
  type Node,
} from '../../model/index';
import type { DocumentRepository, KeyValueStorage } from '../../persistence/index';

/** The title of the capture inbox. */
export const INBOX_TITLE = '收件箱';
/** The title of the inbox for lines whose target is unavailable. */
export const RECOVERY_INBOX_TITLE = '本地恢复收件箱';
/** Where the chosen capture target is remembered. */
export const CAPTURE_TARGET_KEY = 'nodera.capture-target.v1';

/** What is captured. */
export interface CaptureInput {
  text: string;
  url?: string;
}

/** How a capture ended: where it went, or why it was not saved (the input is kept). */
export type CaptureOutcome =
  | { ok: true; documentId: string; recovered: boolean; message: string }
  | { ok: false; code: 'EMPTY_INPUT' | 'WRITE_FAILED'; message: string };

/** The messages of quick capture. */
export const CAPTURE_MESSAGES = {
  empty: '请输入要记录的内容',
  writeFailed: '快速记录未保存，请重试',
  recovered: '已保存到本地恢复收件箱',
  inbox: '已保存到本机收件箱',
  deletedReason: '原目标已删除',
} as const;

/** The chosen target remembered on this device, or null for the inbox. */
export function rememberedTarget(storage: KeyValueStorage): string | null {
  try {
    return storage.getItem(CAPTURE_TARGET_KEY);
  } catch {
    return null;
  }
}

/** Remembers the chosen target (null: the inbox). */
export function rememberTarget(storage: KeyValueStorage, documentId: string | null): void {
  try {
    if (documentId === null) storage.removeItem(CAPTURE_TARGET_KEY);
    else storage.setItem(CAPTURE_TARGET_KEY, documentId);
  } catch {
    // The choice lasts for this page only.
  }
}

function captureNode(input: CaptureInput, suffix: string): Node {
  const text = input.text.trim();
  const url = input.url?.trim() ?? '';
  const node: Node = { id: defaultIdGenerator.next('node'), title: `${text || url}${suffix}`, children: [] };
  if (/^https?:\/\//i.test(url)) node.links = [{ href: url }];
  return node;
}

function withChild(document: Document, node: Node, now: number): Document {
  const [first, ...rest] = document.sheets;
  if (!first) throw new Error('empty document');
  const nodes = first.nodes.map((n) => (n.id === first.rootNodeId ? { ...n, children: [...n.children, node.id] } : n));
  return { ...document, updatedAt: formatTimestamp(now), sheets: [{ ...first, nodes: [...nodes, node] }, ...rest] };
}

function newInbox(title: string, now: number): Document {
  const stamp = formatTimestamp(now);
  const rootNodeId = defaultIdGenerator.next('node');
  return {
    format: DOCUMENT_FORMAT,
    formatVersion: DOCUMENT_FORMAT_VERSION,
    documentId: defaultIdGenerator.next('doc'),
    title,
    createdAt: stamp,
    updatedAt: stamp,
    sheets: [{ id: defaultIdGenerator.next('sheet'), title: FIRST_SHEET_TITLE, rootNodeId, layout: { type: 'mindmap', direction: 'right' }, nodes: [{ id: rootNodeId, title, children: [] }] }],
    assets: [],
  };
}

/** Appends the node to the local document titled `title`, making it when missing; answers its id. */
async function appendToNamed(repository: DocumentRepository, title: string, node: Node, now: number): Promise<string> {
  const existing = repository.list().find((entry) => entry.title === title && !entry.isBuiltinExample);
  if (existing) {
    await repository.update(existing.documentId, (document) => withChild(document, node, now));
    return existing.documentId;
  }
  const created = withChild(newInbox(title, now), node, now);
  await repository.save(created);
  return created.documentId;
}

/** Captures the input to `targetId` (null: the inbox); see the file comment. */
export async function quickCapture(repository: DocumentRepository, input: CaptureInput, targetId: string | null, now = Date.now()): Promise<CaptureOutcome> {
  if (input.text.trim() === '' && (input.url?.trim() ?? '') === '') return { ok: false, code: 'EMPTY_INPUT', message: CAPTURE_MESSAGES.empty };
  try {
    await repository.hydrate();
    const target = targetId === null ? undefined : repository.list().find((entry) => entry.documentId === targetId);
    if (targetId !== null && !target) {
      const documentId = await appendToNamed(repository, RECOVERY_INBOX_TITLE, captureNode(input, `（${CAPTURE_MESSAGES.deletedReason}）`), now);
      return { ok: true, documentId, recovered: true, message: CAPTURE_MESSAGES.recovered };
    }
    if (target) {
      await repository.update(target.documentId, (document) => withChild(document, captureNode(input, ''), now));
      return { ok: true, documentId: target.documentId, recovered: false, message: `已保存到「${target.title}」` };
    }
    const documentId = await appendToNamed(repository, INBOX_TITLE, captureNode(input, ''), now);
    return { ok: true, documentId, recovered: false, message: CAPTURE_MESSAGES.inbox };
  } catch {
    return { ok: false, code: 'WRITE_FAILED', message: CAPTURE_MESSAGES.writeFailed };
  }
}
