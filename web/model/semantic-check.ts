// The semantic stage of validation, run on a value that already has the document's structure:
// one id namespace, content-addressed assets, and one tree per sheet. Issues come out in the order
// the checks run; they are not sorted.
//
// Documents reach tens of thousands of topics, so the tree checks work on slot numbers and typed
// arrays rather than maps of maps, and paths are only spelled out when an issue needs them.

import type { Document } from './types';
import type { ValidationIssue } from './validation-issue';

const J = (value: string): string => JSON.stringify(value);

// The id namespace is one map from id to a number. Nodes get serial numbers that run on across
// sheets, so a sheet's nodes form one range and a node's slot in its sheet's table is its serial
// minus the sheet's first serial; the other ids (document, sheets, relations) get negative numbers
// that index their paths. A node's registration doubles as its table entry: one lookup and one
// insertion per node, and no per-node path until an issue needs one.
class IdRegister {
  readonly numberOf = new Map<string, number>();
  /** For each node serial, the node's position in its sheet's list. */
  readonly itemOfSerial: number[] = [];
  /** The first serial of each sheet. */
  readonly sheetBase: number[] = [];
  private readonly otherPaths: string[] = [];

  has(id: string): boolean {
    return this.numberOf.has(id);
  }

  /** Registers a non-node id at `path`; false when the id was registered before. */
  addOther(id: string, path: string): boolean {
    if (this.numberOf.has(id)) return false;
    this.otherPaths.push(path);
    this.numberOf.set(id, -this.otherPaths.length);
    return true;
  }

  /** A new serial for the node at position `item` of the current sheet. */
  nextSerial(item: number): number {
    this.itemOfSerial.push(item);
    return this.itemOfSerial.length - 1;
  }

  pathOf(id: string): string {
    const number = this.numberOf.get(id)!;
    if (number < 0) return this.otherPaths[-number - 1]!;
    let sheet = this.sheetBase.length - 1;
    while (this.sheetBase[sheet]! > number) sheet -= 1;
    return `/sheets/${sheet}/nodes/${this.itemOfSerial[number]}/id`;
  }
}

/** The problems a schema cannot see: unique ids, one tree per sheet, references that resolve. */
export function checkDocumentSemantics(document: Document): ValidationIssue[] {
  const issues: ValidationIssue[] = [];
  const ids = new IdRegister();
  const duplicate = (id: string, path: string): void => {
    issues.push({ path, message: `业务 ID ${J(id)} 与 ${ids.pathOf(id)} 重复` });
  };

  ids.addOther(document.documentId, '/documentId');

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
    if (!ids.addOther(sheet.id, `${sheetPath}/id`)) duplicate(sheet.id, `${sheetPath}/id`);
    const nodes = sheet.nodes;

    // The node table: slots in first-seen order; a later node with the same id takes over the
    // slot of the earlier one (kept in `replaced`). Ids first registered elsewhere (another sheet,
    // a sheet or relation id) get a slot from `local`.
    const base = ids.itemOfSerial.length;
    ids.sheetBase.push(base);
    let replaced: Map<number, number> | undefined;
    let local: Map<string, number> | undefined;
    const slotOf = (id: string): number | undefined => {
      const number = ids.numberOf.get(id);
      if (number !== undefined && number >= base) return number - base;
      return local?.get(id);
    };
    let edgeBound = 0;
    for (let k = 0; k < nodes.length; k += 1) {
      const node = nodes[k]!;
      if (!ids.has(node.id)) {
        ids.numberOf.set(node.id, ids.nextSerial(k));
      } else {
        duplicate(node.id, `${sheetPath}/nodes/${k}/id`);
        const slot = slotOf(node.id);
        if (slot === undefined) {
          local ??= new Map();
          local.set(node.id, ids.nextSerial(k) - base);
        } else {
          replaced ??= new Map();
          replaced.set(slot, k);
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
    const slots = ids.itemOfSerial.length - base;
    const nodeAt = (slot: number): number => replaced?.get(slot) ?? ids.itemOfSerial[base + slot]!;

    // Parent counts and the edges as one flat list per parent slot.
    const parentCount = new Int32Array(slots);
    const edgeStart = new Int32Array(slots + 1);
    const edges = new Int32Array(edgeBound);
    let edgeCount = 0;
    for (let slot = 0; slot < slots; slot += 1) {
      edgeStart[slot] = edgeCount;
      const parent = nodes[nodeAt(slot)]!;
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
          const id = nodes[nodeAt(slot)]!.id;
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
          if (reached[slot] === 0) unreached.push(nodes[nodeAt(slot)]!.id);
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
      if (!ids.addOther(relation.id, `${relationPath}/id`)) duplicate(relation.id, `${relationPath}/id`);
      if (slotOf(relation.from) === undefined) issues.push({ path: `${relationPath}/from`, message: '关系端点必须属于当前图页' });
      if (slotOf(relation.to) === undefined) issues.push({ path: `${relationPath}/to`, message: '关系端点必须属于当前图页' });
    });
  });

  return issues;
}
