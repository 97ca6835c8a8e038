// Boundary frames round runs of sibling branches, nested frames enclosing the frames inside them.

import type { Rect } from '../structures/index';
import type { GroupTree } from './covered-topics';
import { boundaryTitleSize } from './group-title-size';
import type { BoundaryGeometry, LayoutGroupsInput } from './group-types';

interface Pending {
  geometry: BoundaryGeometry;
  content: Rect;
  titled: boolean;
  titleWidth: number;
  order: number;
}

function contains(outer: Rect, inner: Rect): boolean {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
}

/** Boundary frames in stored order; boundaries that cover no laid-out topic are left out. */
export function layoutBoundaries(input: LayoutGroupsInput, tree: GroupTree): BoundaryGeometry[] {
  const pending: Pending[] = [];
  input.groups.boundaries.forEach((b, order) => {
    const nodeIds = tree.covered(b.parentId, b.startNodeId, b.endNodeId);
    if (nodeIds.length === 0) return;
    const c = tree.contentBox(nodeIds);
    const titled = b.title !== undefined && b.title.trim() !== '';
    const title = titled ? boundaryTitleSize(b.title!, input.measureTitle) : { width: 0, height: 0 };
    const top = titled ? 36 : 14;
    const rect = { x: c.x - 16, y: c.y - top, width: Math.max(c.width + 32, titled ? title.width + 24 : 0), height: c.height + top + 14 };
    const geometry: BoundaryGeometry = { id: b.id, parentId: b.parentId, nodeIds, rect, shape: b.shape ?? 'rounded' };
    if (titled) {
      geometry.title = b.title!;
      geometry.titleRect = { x: rect.x + 12, y: rect.y + 6, width: title.width, height: title.height };
    }
    if (b.color !== undefined) geometry.color = b.color;
    pending.push({ geometry, content: c, titled, titleWidth: title.width, order });
  });

  // Smallest first, so that a frame has taken in its own inner frames before it is taken in.
  const bySize = [...pending].sort((a, b) => a.geometry.nodeIds.length - b.geometry.nodeIds.length || a.order - b.order);
  const members = new Map<string, number>();
  bySize.forEach((outer, k) => {
    if (k === 0) return;
    members.clear();
    for (const id of outer.geometry.nodeIds) members.set(id, k);
    let r = outer.geometry.rect;
    let grown = false;
    for (let i = 0; i < k; i++) {
      const inner = bySize[i]!;
      if (inner.geometry.nodeIds.length >= outer.geometry.nodeIds.length || !contains(outer.content, inner.content)) continue;
      if (!inner.geometry.nodeIds.every((id) => members.get(id) === k)) continue;
      const ir = inner.geometry.rect;
      const x0 = Math.min(r.x, ir.x - 8);
      const y0 = Math.min(r.y, ir.y - (outer.titled ? 26 : 8));
      const x1 = Math.max(r.x + r.width, ir.x + ir.width + 8);
      const y1 = Math.max(r.y + r.height, ir.y + ir.height + 8);
      r = { x: x0, y: y0, width: Math.max(x1 - x0, outer.titled ? outer.titleWidth + 24 : 0), height: y1 - y0 };
      grown = true;
    }
    if (!grown) return;
    outer.geometry.rect = r;
    const t = outer.geometry.titleRect;
    if (t) outer.geometry.titleRect = { ...t, x: r.x + 12, y: r.y + 6 };
  });
  return pending.map((p) => p.geometry);
}
