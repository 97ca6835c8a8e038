// Which topics a boundary or summary covers, and the box they take with their buttons.

import type { NodeLayoutMeta, Rect } from '../structures/index';
import { collapseButtonBox } from '../structures/collapse-button';
import type { LayoutGroupsInput } from './group-types';

/** The laid-out topics as a tree, children in sibling order. */
export class GroupTree {
  readonly children = new Map<string, string[]>();

  constructor(private readonly input: LayoutGroupsInput) {
    for (const n of input.nodes) {
      if (n.parentId === null || !input.rects.has(n.id)) continue;
      const list = this.children.get(n.parentId);
      if (list) list.push(n.id);
      else this.children.set(n.parentId, [n.id]);
    }
  }

  meta(id: string): NodeLayoutMeta | undefined {
    return this.input.nodeMeta?.get(id);
  }

  /** True when the topic shows a collapse button (the caller's set, else the topics with children). */
  hasButton(id: string): boolean {
    return this.input.buttonNodeIds ? this.input.buttonNodeIds.has(id) : (this.children.get(id)?.length ?? 0) > 0;
  }

  /** The topics and their visible descendants in preorder; a collapsed topic is not entered. */
  private withDescendants(tops: readonly string[]): string[] {
    const out: string[] = [];
    const seen = new Set<string>();
    const stack = [...tops].reverse();
    while (stack.length > 0) {
      const id = stack.pop()!;
      if (seen.has(id)) continue;
      seen.add(id);
      out.push(id);
      if (this.input.collapsedIds?.has(id)) continue;
      const kids = this.children.get(id);
      if (kids) for (let k = kids.length - 1; k >= 0; k--) stack.push(kids[k]!);
    }
    return out;
  }

  /**
   * The covered topics of a group: with no parent, the start topic and what hangs below it;
   * otherwise the parent's children from the start to the end topic (either order) with what
   * hangs below them, keeping to one side of a two-sided parent when both ends are on it.
   */
  covered(parentId: string | null, startId: string, endId: string): string[] {
    if (parentId === null) return this.input.rects.has(startId) ? this.withDescendants([startId]) : [];
    const kids = this.children.get(parentId);
    if (!kids) return [];
    const i = kids.indexOf(startId);
    const j = kids.indexOf(endId);
    if (i < 0 || j < 0) return [];
    let run = kids.slice(Math.min(i, j), Math.max(i, j) + 1);
    if (this.meta(parentId)?.direction === 'both') {
      const a = this.meta(startId)?.collapseFlow;
      const b = this.meta(endId)?.collapseFlow;
      if (a === b && (a === 'left' || a === 'right')) run = run.filter((id) => this.meta(id)?.collapseFlow === a);
    }
    return this.withDescendants(run);
  }

  /** The union of the covered boxes, each with its collapse button when that sits outside it. */
  contentBox(ids: readonly string[]): Rect {
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    const add = (r: Rect): void => {
      x0 = Math.min(x0, r.x);
      y0 = Math.min(y0, r.y);
      x1 = Math.max(x1, r.x + r.width);
      y1 = Math.max(y1, r.y + r.height);
    };
    for (const id of ids) {
      const r = this.input.rects.get(id);
      if (!r) continue;
      add(r);
      const meta = this.meta(id);
      if (this.hasButton(id) && meta?.collapseInside !== true) add(collapseButtonBox(r, meta?.collapseFlow, false));
    }
    return x0 > x1 ? { x: 0, y: 0, width: 0, height: 0 } : { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
  }
}

/** The topics a group from `parentId`, `startId` to `endId` covers among the laid-out topics. */
export function coveredTopics(input: LayoutGroupsInput, parentId: string | null, startId: string, endId: string): string[] {
  return new GroupTree(input).covered(parentId, startId, endId);
}

/** The box the given topics take with their collapse buttons; {0, 0, 0, 0} when there are none. */
export function groupContentBox(input: LayoutGroupsInput, ids: readonly string[]): Rect {
  return new GroupTree(input).contentBox(ids);
}
