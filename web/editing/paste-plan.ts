// The commands that paste branches under a target topic: fresh ids for every topic, the assets
// the pasted topics use, each branch restored whole, and the relations that can come along.

import type { Asset, Command, Document, IdGenerator, Node, Relation } from '../model';
import type { BranchRecord, TextTopic } from './clipboard-format';
import { indexSheet } from './sheet-index';

/** Shown when copied branches repeat a topic id. */
export const DUPLICATE_SOURCE_ID = '剪贴板节点标识重复';
/** Shown when copied topics use assets the copy does not list. */
export const MISSING_ASSET_LIST = '剪贴板缺少附件清单，请从原文档重新复制';

/** The commands of a paste and what it will add. */
export interface PastePlan {
  ok: true;
  commands: Command[];
  /** The new ids of the pasted branch tops, in order. */
  topIds: string[];
  nodeCount: number;
  omittedRelations: number;
}

/** A paste plan, or why there is none. */
export type PastePlanResult = PastePlan | { ok: false; message: string };

const AT_END = Number.MAX_SAFE_INTEGER;

interface Pending {
  record: BranchRecord;
  newId: string;
}

/** The commands that paste copied branches as the last children of a topic, with fresh ids. */
export function planBranchPaste(
  document: Document,
  sheetId: string,
  targetId: string,
  records: readonly BranchRecord[],
  ids: IdGenerator,
): PastePlanResult {
  const sheet = document.sheets.find((s) => s.id === sheetId);
  if (!sheet) return { ok: false, message: '粘贴目标已不存在' };
  const { nodes } = indexSheet(sheet);
  const target = nodes.get(targetId);
  if (!target) return { ok: false, message: '粘贴目标已不存在' };

  const idMap = new Map<string, string>();
  const branches: Node[][] = [];
  const topIds: string[] = [];
  const usedAssets: string[] = [];
  const usedAssetSet = new Set<string>();
  let nodeCount = 0;
  for (const top of records) {
    const list: Node[] = [];
    const stack: Pending[] = [{ record: top, newId: ids.next('node') }];
    topIds.push(stack[0]!.newId);
    while (stack.length > 0) {
      const { record, newId } = stack.pop()!;
      const sourceId = record.node?.id;
      if (sourceId !== undefined) {
        if (idMap.has(sourceId)) return { ok: false, message: DUPLICATE_SOURCE_ID };
        idMap.set(sourceId, newId);
      }
      const children = record.children.map((child) => ({ record: child, newId: ids.next('node') }));
      const node: Node = { ...(record.node ?? {}), id: newId, title: record.title, children: children.map((c) => c.newId) };
      if (record.note) node.note = record.note;
      else delete node.note;
      for (const assetId of node.assetIds ?? []) {
        if (!usedAssetSet.has(assetId)) {
          usedAssetSet.add(assetId);
          usedAssets.push(assetId);
        }
      }
      list.push(node);
      nodeCount += 1;
      for (let i = children.length - 1; i >= 0; i -= 1) stack.push(children[i]!);
    }
    branches.push(list);
  }

  const first = records[0];
  const known = new Set(document.assets.map((asset) => asset.id));
  const offered = new Map<string, Asset>((first?.assets ?? []).map((asset) => [asset.id, asset]));
  const targetAssets = new Set(target.assetIds ?? []);
  const attach: Asset[] = [];
  for (const assetId of usedAssets) {
    if (known.has(assetId)) continue;
    const asset = offered.get(assetId);
    if (!asset) return { ok: false, message: MISSING_ASSET_LIST };
    attach.push(asset);
  }

  const commands: Command[] = [];
  // An asset must be in the document before topics that use it can be restored: attach it to
  // the target first, and take it off the target again once the pasted topics hold it.
  for (const asset of attach) commands.push({ type: 'asset.attach', sheetId, nodeId: targetId, asset });
  for (const list of branches) {
    commands.push({ type: 'node.restoreSubtree', sheetId, parentId: targetId, index: AT_END, nodes: list });
  }
  for (const asset of attach) {
    if (!targetAssets.has(asset.id)) commands.push({ type: 'asset.detach', sheetId, nodeId: targetId, assetId: asset.id });
  }

  const sameDocument = first?.sourceDocumentId === document.documentId;
  const endOf = (id: string): string | undefined => idMap.get(id) ?? (sameDocument && nodes.has(id) ? id : undefined);
  let omittedRelations = 0;
  for (const relation of first?.relations ?? []) {
    const from = endOf(relation.from);
    const to = endOf(relation.to);
    if (from === undefined || to === undefined || from === to || (from === relation.from && to === relation.to)) {
      omittedRelations += 1;
      continue;
    }
    const copy: Relation = { ...relation, id: ids.next('relation'), from, to };
    commands.push({ type: 'relation.restore', sheetId, relation: copy });
  }
  return { ok: true, commands, topIds, nodeCount, omittedRelations };
}

/** Topics typed as plain text become fresh topics under the target, in order. */
export function planTextPaste(sheetId: string, targetId: string, topics: readonly TextTopic[], ids: IdGenerator): PastePlan {
  const commands: Command[] = [];
  const topIds: string[] = [];
  let nodeCount = 0;
  for (const top of topics) {
    const list: Node[] = [];
    const stack: { topic: TextTopic; id: string }[] = [{ topic: top, id: ids.next('node') }];
    topIds.push(stack[0]!.id);
    while (stack.length > 0) {
      const { topic, id } = stack.pop()!;
      const children = topic.children.map((child) => ({ topic: child, id: ids.next('node') }));
      list.push({ id, title: topic.title, children: children.map((c) => c.id) });
      nodeCount += 1;
      for (let i = children.length - 1; i >= 0; i -= 1) stack.push(children[i]!);
    }
    commands.push({ type: 'node.restoreSubtree', sheetId, parentId: targetId, index: AT_END, nodes: list });
  }
  return { ok: true, commands, topIds, nodeCount, omittedRelations: 0 };
}
