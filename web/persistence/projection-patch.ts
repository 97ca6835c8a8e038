// Patching the cached projection from the CRDT's diff events: edits inside topics' data maps and the
// document's own fields are re-read one record at a time instead of re-reading the whole document.

import type { ContainerID, LoroDoc, TreeID } from 'loro-crdt';
import type { Document, Node, Sheet } from '../model/index';
import { NoderaError, validateDocument } from '../model/index';
import { ROOT, entityContainer } from './container-names';
import type { Projection } from './projection';
import { nodeFromData } from './projection';

/** What the kernel keeps of one diff event. */
export interface CapturedEvent {
  target: ContainerID;
  path: readonly (string | number)[];
  kind: string;
}

/**
 * The projection after `events`, or undefined when an event touched something that only a full
 * read can place (tree structure, sheets, relations, assets, lineage).
 */
export function patchProjection(doc: LoroDoc, before: Projection, events: readonly CapturedEvent[]): Projection | undefined {
  const treeSheets = new Map<string, string>();
  for (const sheetId of before.sheets.keys()) treeSheets.set(entityContainer('tree', sheetId), sheetId);
  let documentTouched = false;
  const touchedNodes = new Map<string, Set<TreeID>>();
  for (const event of events) {
    const root = event.path[0];
    if (root === ROOT.visibility) continue;
    if (root === ROOT.document) {
      documentTouched = true;
      continue;
    }
    const sheetId = typeof root === 'string' ? treeSheets.get(root) : undefined;
    if (sheetId === undefined || event.kind === 'tree' || event.path.length < 2) return undefined;
    const treeId = event.path[1] as TreeID;
    if (!before.sheets.get(sheetId)!.byTree.has(treeId)) return undefined;
    let set = touchedNodes.get(sheetId);
    if (!set) touchedNodes.set(sheetId, (set = new Set()));
    set.add(treeId);
  }
  let document: Document = before.document;
  if (documentTouched) {
    const fields = doc.getMap(ROOT.document).toJSON() as Record<string, unknown>;
    const next: Record<string, unknown> = {};
    for (const key of Object.keys(fields).sort()) if (key !== 'sheets' && key !== 'assets') next[key] = fields[key];
    next.sheets = document.sheets;
    next.assets = document.assets;
    document = next as unknown as Document;
  }
  if (touchedNodes.size > 0) {
    const sheets = document.sheets.slice();
    for (const [sheetId, treeIds] of touchedNodes) {
      const at = sheets.findIndex((sheet) => sheet.id === sheetId);
      const sheet: Sheet = sheets[at]!;
      const index = before.sheets.get(sheetId)!;
      const tree = doc.getTree(entityContainer('tree', sheetId));
      const wanted = new Set([...treeIds].map((treeId) => index.byTree.get(treeId)!));
      const nodes: Node[] = sheet.nodes.slice();
      for (let i = 0; i < nodes.length && wanted.size > 0; i++) {
        const node = nodes[i]!;
        if (!wanted.has(node.id)) continue;
        wanted.delete(node.id);
        const data = tree.getNodeByID(index.byBusiness.get(node.id)!)?.data.toJSON() as Record<string, unknown> | undefined;
        if (!data || data.id !== node.id) return undefined;
        nodes[i] = nodeFromData(data, node.children);
      }
      sheets[at] = { ...sheet, nodes };
    }
    document = { ...document, sheets };
  }
  const checked = validateDocument(document);
  if (!checked.ok) throw new NoderaError('FORMAT_INVALID', `公开文档校验失败：${checked.issues.length} 个问题`, checked.issues);
  return { document, sheets: before.sheets };
}
