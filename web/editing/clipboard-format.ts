// The clipboard's text forms: branches as "nodera-nodes:v1:" + JSON, and plain text with one
// topic per line (tab-indented by depth, so that pasting it back gives the same tree).

import type { Asset, Document, Node, Note, Relation } from '../model';
import { isPlainObject } from '../model';
import { indexSheet } from './sheet-index';

/** Starts the clipboard text of copied branches, before their JSON. */
export const CLIPBOARD_PREFIX = 'nodera-nodes:v1:';
/** At most this many topics are pasted at once. */
export const MAX_CLIPBOARD_NODES = 10000;
/** At most this many levels are pasted. */
export const MAX_CLIPBOARD_DEPTH = 256;
/** Longer clipboard texts are refused before they are read. */
export const MAX_CLIPBOARD_CHARS = 8000000;

/** Shown when copied branches exceed the limits. */
export const BRANCHES_TOO_LARGE = '剪贴板分支过大或结构无效';
/** Shown when a copy would be too long for the clipboard. */
export const CLIPBOARD_TOO_LARGE = '剪贴板内容过大，请使用导出文件迁移';
/** Shown when pasted branches are malformed or over the limits. */
export const CLIPBOARD_INVALID = '剪贴板结构无效或超限，未粘贴任何内容';
/** Shown when pasted text has too many lines. */
export const TOO_MANY_LINES = '粘贴节点过多';
/** Shown when pasted text is too long. */
export const TEXT_TOO_LARGE = '粘贴内容过大';
/** Shown when there is nothing to paste. */
export const CLIPBOARD_EMPTY = '剪贴板是空的';

/** One copied topic with its branch, as the clipboard carries it. */
export interface BranchRecord {
  title: string;
  note?: Note;
  node?: Node;
  children: BranchRecord[];
  /** Only on the first record of a copy. */
  assets?: Asset[];
  relations?: Relation[];
  sourceDocumentId?: string;
}

/** A refused copy or paste, with the message to show. */
export type ClipboardFailure = { ok: false; message: string };

/** A successful copy: both clipboard texts and what they hold. */
export interface CopiedBranches {
  ok: true;
  text: string;
  plainText: string;
  branchCount: number;
  nodeIds: string[];
}

/** The selected ids whose ancestors are not also selected, in selection order. */
export function topBranches(document: Document, sheetId: string, ids: readonly string[], withRoot: boolean): string[] {
  const sheet = document.sheets.find((s) => s.id === sheetId);
  if (!sheet) return [];
  const { nodes, parents } = indexSheet(sheet);
  const selected = new Set(ids.filter((id) => nodes.has(id)));
  const tops: string[] = [];
  for (const id of selected) {
    if (!withRoot && id === sheet.rootNodeId) continue;
    let parent = parents.get(id);
    let covered = false;
    const seen = new Set<string>();
    while (parent !== null && parent !== undefined && !seen.has(parent)) {
      if (selected.has(parent) && (withRoot || parent !== sheet.rootNodeId)) {
        covered = true;
        break;
      }
      seen.add(parent);
      parent = parents.get(parent);
    }
    if (!covered) tops.push(id);
  }
  return tops;
}

/** Serialises branches with everything a paste into another document needs. */
export function serialiseBranches(
  document: Document,
  sheetId: string,
  topIds: readonly string[],
): CopiedBranches | ClipboardFailure {
  const sheet = document.sheets.find((s) => s.id === sheetId);
  if (!sheet || topIds.length === 0) return { ok: false, message: BRANCHES_TOO_LARGE };
  const { nodes } = indexSheet(sheet);
  const copied = new Set<string>();
  const lines: string[] = [];
  const records: BranchRecord[] = [];
  for (const topId of topIds) {
    const top = recordOf(nodes.get(topId)!);
    records.push(top);
    const stack: { record: BranchRecord; node: Node; depth: number }[] = [{ record: top, node: nodes.get(topId)!, depth: 1 }];
    while (stack.length > 0) {
      const { record, node, depth } = stack.pop()!;
      if (copied.has(node.id) || depth > MAX_CLIPBOARD_DEPTH) return { ok: false, message: BRANCHES_TOO_LARGE };
      copied.add(node.id);
      if (copied.size > MAX_CLIPBOARD_NODES) return { ok: false, message: BRANCHES_TOO_LARGE };
      lines.push('\t'.repeat(depth - 1) + singleLine(node.title));
      const children: { record: BranchRecord; node: Node; depth: number }[] = [];
      for (const childId of node.children) {
        const child = nodes.get(childId);
        if (!child) continue;
        const childRecord = recordOf(child);
        record.children.push(childRecord);
        children.push({ record: childRecord, node: child, depth: depth + 1 });
      }
      for (let i = children.length - 1; i >= 0; i -= 1) stack.push(children[i]!);
    }
  }
  const usedAssets = new Set<string>();
  for (const id of copied) for (const assetId of nodes.get(id)!.assetIds ?? []) usedAssets.add(assetId);
  const first = records[0]!;
  first.assets = document.assets.filter((asset) => usedAssets.has(asset.id));
  first.relations = (sheet.relations ?? []).filter((r) => copied.has(r.from) || copied.has(r.to));
  first.sourceDocumentId = document.documentId;
  const text = CLIPBOARD_PREFIX + JSON.stringify(records);
  if (text.length > MAX_CLIPBOARD_CHARS) return { ok: false, message: CLIPBOARD_TOO_LARGE };
  return { ok: true, text, plainText: lines.join('\n'), branchCount: records.length, nodeIds: [...copied] };
}

function recordOf(node: Node): BranchRecord {
  const record: BranchRecord = { title: node.title, node: { ...node }, children: [] };
  if (node.note) record.note = node.note;
  return record;
}

/** Plain text keeps one topic per line; a title with line breaks is joined into one line. */
function singleLine(title: string): string {
  return title.replace(/\r\n|\r|\n/g, ' ');
}

/** One topic of a plain-text paste; `children` from tab indentation. */
export interface TextTopic {
  title: string;
  children: TextTopic[];
}

/** Clipboard text read back: copied branches, plain-text topics, or a refusal. */
export type ParsedClipboard =
  | { ok: true; kind: 'branches'; records: BranchRecord[] }
  | { ok: true; kind: 'text'; topics: TextTopic[] }
  | ClipboardFailure;

/** Reads clipboard text as copied branches when it carries the prefix, else as indented lines. */
export function parseClipboardText(text: string): ParsedClipboard {
  if (text.startsWith(CLIPBOARD_PREFIX)) return parseBranches(text);
  if (text.length > MAX_CLIPBOARD_CHARS) return { ok: false, message: TEXT_TOO_LARGE };
  return parsePlainText(text);
}

function parseBranches(text: string): ParsedClipboard {
  const invalid: ClipboardFailure = { ok: false, message: CLIPBOARD_INVALID };
  if (text.length > MAX_CLIPBOARD_CHARS) return invalid;
  let value: unknown;
  try {
    value = JSON.parse(text.slice(CLIPBOARD_PREFIX.length));
  } catch {
    return invalid;
  }
  if (!Array.isArray(value) || value.length === 0) return invalid;
  let count = 0;
  const stack: { list: unknown[]; depth: number }[] = [{ list: value, depth: 1 }];
  while (stack.length > 0) {
    const { list, depth } = stack.pop()!;
    if (depth > MAX_CLIPBOARD_DEPTH) return invalid;
    for (const item of list) {
      count += 1;
      if (count > MAX_CLIPBOARD_NODES || !isPlainObject(item)) return invalid;
      if (typeof item.title !== 'string' || !Array.isArray(item.children)) return invalid;
      if (item.node !== undefined && !(isPlainObject(item.node) && typeof item.node.id === 'string')) return invalid;
      if (item.children.length > 0) stack.push({ list: item.children, depth: depth + 1 });
    }
  }
  return { ok: true, kind: 'branches', records: value as BranchRecord[] };
}

/**
 * One topic per non-empty line. Leading tabs nest a line under the nearest shallower line before
 * it; other leading white space is only removed.
 */
function parsePlainText(text: string): ParsedClipboard {
  const topics: TextTopic[] = [];
  const open: { depth: number; topic: TextTopic }[] = [];
  let count = 0;
  for (const line of text.split(/\r?\n/)) {
    const title = line.replace(/^\s+/, '');
    if (title === '') continue;
    count += 1;
    if (count > MAX_CLIPBOARD_NODES) return { ok: false, message: TOO_MANY_LINES };
    const depth = /^\t*/.exec(line)![0].length;
    const topic: TextTopic = { title, children: [] };
    while (open.length > 0 && open[open.length - 1]!.depth >= depth) open.pop();
    const parent = open[open.length - 1];
    if (parent) parent.topic.children.push(topic);
    else topics.push(topic);
    open.push({ depth, topic });
  }
  if (count === 0) return { ok: false, message: CLIPBOARD_EMPTY };
  return { ok: true, kind: 'text', topics };
}
