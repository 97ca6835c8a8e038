// The semantic stage of validation, run on a value that already has the document's structure:
// one id namespace, content-addressed assets, and one tree per sheet. Issues come out in the order
// the checks run; they are not sorted.
//
// Documents reach tens of thousands of topics, so the tree checks work on slot numbers and typed
// arrays rather than maps of maps, and paths are only spelled out when an issue needs them.

import type { Document } from './types';
import type { ValidationIssue } from './validation-issue';

const J = (value: string): string => JSON.stringify(value);

// Where an id was first registered, packed into one number: kind, sheet index and item index.
const KIND_DOCUMENT = 0;
const KIND_SHEET = 1;
const KIND_NODE = 2;
const KIND_RELATION = 3;
const ITEM_RANGE = 2 ** 26;

const locate = (kind: number, sheet: number, item: number): number => (sheet * 4 + kind) * ITEM_RANGE + item;

function pathOf(location: number): string {
  const item = location % ITEM_RANGE;
  const head = Math.floor(location / ITEM_RANGE);
  const kind = head % 4;
  const sheet = Math.floor(head / 4);
  switch (kind) {
    case KIND_DOCUMENT:
      return '/documentId';
    case KIND_SHEET:
      return `/sheets/${sheet}/id`;
    case KIND_NODE:
      return `/sheets/${sheet}/nodes/${item}/id`;
    default:
      return `/sheets/${sheet}/relations/${item}/id`;
  }
}

export function checkDocumentSemantics(document: Document): ValidationIssue[] {
  const issues: ValidationIssue[] = [];
  const firstLocationOf = new Map<string, number>();
  const register = (id: string, location: number): void => {
    const first = firstLocationOf.get(id);
    if (first === undefined) firstLocationOf.set(id, location);
    else issues.push({ path: pathOf(location), message: `业务 ID ${J(id)} 与 ${pathOf(first)} 重复` });
  };

  register(document.documentId, locate(KIND_DOCUMENT, 0, 0));

  const assetIds = new Set<string>();
  const assetPaths = new Set<string>();
  document.assets.forEach((asset, i) => {
    const path = `/assets/${i}`;
    if (assetIds.has(asset.id)) issues.push({ path: `${path}/id`, message: '资源 ID 重复' });
    assetIds.add(asset.id);
    if (assetPaths.has(asset.path)) issues.push({ path: `${path}/path`, message: '资源路径重复' });
    assetPaths.add(asset.path);
    if (asset.id !== `sha256:${asset.sha256}`) issues.push({ path, message: '资源 ID 与 sha256 不一致' });
    const name = asset.path.slice('assets/'.length);
    const dot = name.indexOf('.');
    if ((dot < 0 ? name : name.slice(0, dot)) !== asset.sha256) {
      issues.push({ path, message: '资源路径与 sha256 不一致' });
    }
    if (!Number.isSafeInteger(asset.sizeBytes) || asset.sizeBytes < 0) {
      issues.push({ path: `${path}/sizeBytes`, message: '资源字节大小必须是安全非负整数' });
    }
  });

  document.sheets.forEach((sheet, s) => {
    const sheetPath = `/sheets/${s}`;
    register(sheet.id, locate(KIND_SHEET, s, 0));
    const nodes = sheet.nodes;

    // The node table: id to slot, slots in first-seen order; a later node with the same id
    // takes over the slot of the earlier one.
    const slotOf = new Map<string, number>();
    const nodeAt: number[] = [];
    let edgeBound = 0;
    for (let k = 0; k < nodes.length; k += 1) {
      const node = nodes[k]!;
      register(node.id, locate(KIND_NODE, s, k));
      const slot = slotOf.get(node.id);
      if (slot === undefined) {
        slotOf.set(node.id, nodeAt.length);
        nodeAt.push(k);
      } else {
        nodeAt[slot] = k;
      }
      edgeBound += node.children.length;
      if (node.assetIds) {
        for (const assetId of node.assetIds) {
          if (!assetIds.has(assetId)) {
            issues.push({ path: `${sheetPath}/nodes/${k}/assetIds`, message: `引用了不存在的资源 ${J(assetId)}` });
          }
        }
      }
    }
    const slots = nodeAt.length;

    // Parent counts and the edges as one flat list per parent slot.
    const parentCount = new Int32Array(slots);
    const edgeStart = new Int32Array(slots + 1);
    const edges = new Int32Array(edgeBound);
    let edgeCount = 0;
    for (let slot = 0; slot < slots; slot += 1) {
      edgeStart[slot] = edgeCount;
      const parent = nodes[nodeAt[slot]!]!;
      for (const child of parent.children) {
        const childSlot = slotOf.get(child);
        if (childSlot === undefined) {
          issues.push({ path: sheetPath, message: `节点 ${J(parent.id)} 引用不存在或跨图页的子节点 ${J(child)}` });
        } else {
          parentCount[childSlot]! += 1;
          edges[edgeCount] = childSlot;
          edgeCount += 1;
        }
      }
    }
    edgeStart[slots] = edgeCount;

    const rootSlot = slotOf.get(sheet.rootNodeId);
    if (rootSlot === undefined) {
      issues.push({ path: `${sheetPath}/rootNodeId`, message: '根节点必须属于当前图页' });
    } else {
      for (let slot = 0; slot < slots; slot += 1) {
        const count = parentCount[slot]!;
        if (slot === rootSlot) {
          if (count !== 0) issues.push({ path: sheetPath, message: '根节点不能有父节点' });
        } else if (count !== 1) {
          const id = nodes[nodeAt[slot]!]!.id;
          issues.push({ path: sheetPath, message: `非根节点 ${J(id)} 必须恰好有一个父节点，实际为 ${count}` });
        }
      }
      const reached = new Uint8Array(slots);
      reached[rootSlot] = 1;
      let reachedCount = 1;
      const stack = [rootSlot];
      while (stack.length > 0) {
        const slot = stack.pop()!;
        for (let e = edgeStart[slot]!; e < edgeStart[slot + 1]!; e += 1) {
          const child = edges[e]!;
          if (reached[child] === 0) {
            reached[child] = 1;
            reachedCount += 1;
            stack.push(child);
          }
        }
      }
      if (reachedCount < slots) {
        const unreached: string[] = [];
        for (let slot = 0; slot < slots; slot += 1) {
          if (reached[slot] === 0) unreached.push(nodes[nodeAt[slot]!]!.id);
        }
        unreached.sort();
        issues.push({ path: sheetPath, message: `存在无法从根访问的节点 ${JSON.stringify(unreached)}` });
      }
    }

    // Kahn's method: whatever cannot be peeled off from the parentless nodes sits on a cycle.
    const remaining = parentCount.slice();
    const ready: number[] = [];
    for (let slot = 0; slot < slots; slot += 1) if (remaining[slot] === 0) ready.push(slot);
    let removed = 0;
    while (ready.length > 0) {
      const slot = ready.pop()!;
      removed += 1;
      for (let e = edgeStart[slot]!; e < edgeStart[slot + 1]!; e += 1) {
        const child = edges[e]!;
        remaining[child]! -= 1;
        if (remaining[child] === 0) ready.push(child);
      }
    }
    if (removed < slots) issues.push({ path: sheetPath, message: '树结构中存在环' });

    (sheet.relations ?? []).forEach((relation, r) => {
      const relationPath = `${sheetPath}/relations/${r}`;
      register(relation.id, locate(KIND_RELATION, s, r));
      if (!slotOf.has(relation.from)) issues.push({ path: `${relationPath}/from`, message: '关系端点必须属于当前图页' });
      if (!slotOf.has(relation.to)) issues.push({ path: `${relationPath}/to`, message: '关系端点必须属于当前图页' });
    });
  });

  return issues;
}
