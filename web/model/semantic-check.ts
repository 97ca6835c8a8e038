// The semantic stage of validation, run on a value that already has the document's structure:
// one id namespace, content-addressed assets, and one tree per sheet. Issues come out in the order
// the checks run; they are not sorted.
//
// Documents reach tens of thousands of topics, so the tree checks work on slot numbers and typed
// arrays rather than maps of maps, and paths are only spelled out when an issue needs them.

import type { Document } from './types';
import type { ValidationIssue } from './validation-issue';

const J = (value: string): string => JSON.stringify(value);

// The id namespace: one map from id to an entry number, with the entry's kind, sheet, position and
// (for a node) its slot in the sheet's node table kept in parallel arrays. A node's first
// registration doubles as its table entry, so each node costs one map lookup and one insertion.
const KIND_DOCUMENT = 0;
const KIND_SHEET = 1;
const KIND_NODE = 2;
const KIND_RELATION = 3;

class IdRegister {
  readonly entryOf = new Map<string, number>();
  readonly kind: number[] = [];
  readonly sheet: number[] = [];
  readonly item: number[] = [];
  readonly slot: number[] = [];

  /** Registers an id; returns its entry number, or -1 when it was already registered. */
  add(id: string, kind: number, sheet: number, item: number, slot: number): number {
    if (this.entryOf.has(id)) return -1;
    const entry = this.kind.length;
    this.entryOf.set(id, entry);
    this.kind.push(kind);
    this.sheet.push(sheet);
    this.item.push(item);
    this.slot.push(slot);
    return entry;
  }

  pathOf(entry: number): string {
    const sheet = this.sheet[entry]!;
    switch (this.kind[entry]) {
      case KIND_DOCUMENT:
        return '/documentId';
      case KIND_SHEET:
        return `/sheets/${sheet}/id`;
      case KIND_NODE:
        return `/sheets/${sheet}/nodes/${this.item[entry]}/id`;
      default:
        return `/sheets/${sheet}/relations/${this.item[entry]}/id`;
    }
  }
}

export function checkDocumentSemantics(document: Document): ValidationIssue[] {
  const issues: ValidationIssue[] = [];
  const ids = new IdRegister();
  const duplicate = (id: string, path: string): void => {
    issues.push({ path, message: `业务 ID ${J(id)} 与 ${ids.pathOf(ids.entryOf.get(id)!)} 重复` });
  };

  ids.add(document.documentId, KIND_DOCUMENT, 0, 0, -1);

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
    if (ids.add(sheet.id, KIND_SHEET, s, 0, -1) < 0) duplicate(sheet.id, `${sheetPath}/id`);
    const nodes = sheet.nodes;

    // The node table: id to slot, slots in first-seen order; a later node with the same id takes
    // over the slot of the earlier one. Ids first registered elsewhere (another sheet, a sheet or
    // relation id) get their slot from a small map of this sheet's own.
    const nodeAt: number[] = [];
    let local: Map<string, number> | undefined;
    const slotOf = (id: string): number | undefined => {
      const entry = ids.entryOf.get(id);
      if (entry !== undefined && ids.kind[entry] === KIND_NODE && ids.sheet[entry] === s) return ids.slot[entry];
      return local?.get(id);
    };
    let edgeBound = 0;
    for (let k = 0; k < nodes.length; k += 1) {
      const node = nodes[k]!;
      if (ids.add(node.id, KIND_NODE, s, k, nodeAt.length) >= 0) {
        nodeAt.push(k);
      } else {
        duplicate(node.id, `${sheetPath}/nodes/${k}/id`);
        const slot = slotOf(node.id);
        if (slot === undefined) {
          local ??= new Map();
          local.set(node.id, nodeAt.length);
          nodeAt.push(k);
        } else {
          nodeAt[slot] = k;
        }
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
        const childSlot = slotOf(child);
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

    const rootSlot = slotOf(sheet.rootNodeId);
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
      if (ids.add(relation.id, KIND_RELATION, s, r, -1) < 0) duplicate(relation.id, `${relationPath}/id`);
      if (slotOf(relation.from) === undefined) issues.push({ path: `${relationPath}/from`, message: '关系端点必须属于当前图页' });
      if (slotOf(relation.to) === undefined) issues.push({ path: `${relationPath}/to`, message: '关系端点必须属于当前图页' });
    });
  });

  return issues;
}
