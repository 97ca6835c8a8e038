// The children of a timeline or fishbone root, each made ready to hang off the spine.

import { type Cluster, layoutCluster } from './cluster';
import { enterChild, type LayoutContext, nestChild } from './context';
import type { LayoutSpec, SubLayout } from './types';

/**
 * One child of a spine structure's root: the box it heads with a structure of its own, or else
 * the cluster of its own children (neither for a leaf topic).
 */
export interface SpineItem {
  child: number;
  sub: SubLayout | undefined;
  cluster: Cluster | undefined;
}

/**
 * Enters every child of `root` in sibling order and lays out what hangs from it: a nested box, or
 * its children as a cluster to `clusterSide`. The items are placed by the caller.
 */
export function spineItems(
  ctx: LayoutContext,
  root: number,
  depth: number,
  clusterSide: 'right' | 'left',
  spec: LayoutSpec,
): SpineItem[] {
  const { childStart, childList } = ctx.index;
  const items: SpineItem[] = [];
  for (let i = childStart[root]!; i < childStart[root + 1]!; i++) {
    const child = childList[i]!;
    const override = enterChild(ctx, root, child, root, depth);
    if (override) {
      items.push({ child, sub: nestChild(ctx, child, override, depth), cluster: undefined });
    } else if (childStart[child + 1]! > childStart[child]!) {
      items.push({ child, sub: undefined, cluster: layoutCluster(ctx, child, root, depth, clusterSide, spec) });
    } else {
      items.push({ child, sub: undefined, cluster: undefined });
    }
  }
  return items;
}
