import { layoutBalancedMindmap } from './balanced-mindmap';
import type { LayoutContext } from './context';
import { layoutFishbone } from './fishbone';
import { layoutHorizontalTree } from './horizontal-tree';
import { layoutIndentedTree } from './indented-tree';
import { layoutOrgChart } from './org-chart';
import { layoutSplitTree } from './split-tree';
import { layoutTimelineHorizontal } from './timeline-horizontal';
import { layoutTimelineVertical } from './timeline-vertical';
import { layoutTreeTableColumns } from './tree-table-columns';
import { layoutTreeTableRows } from './tree-table-rows';
import type { LayoutSpec, SubLayout } from './types';

/**
 * Lays out the subtree of `root` with one structure. `depth` is the nesting depth of the box
 * (0 for the whole layout) and `branchRoot` the first-level topic its connectors belong to.
 */
export function layoutStructure(
  ctx: LayoutContext,
  root: number,
  spec: LayoutSpec,
  depth: number,
  branchRoot: number,
): SubLayout {
  ctx.branch[root] = branchRoot;
  const side = spec.direction === 'left' ? 'left' : 'right';
  let sub: SubLayout;
  switch (spec.structure) {
    case 'mindmap':
      sub =
        spec.direction === 'both'
          ? layoutBalancedMindmap(ctx, root, depth)
          : layoutHorizontalTree(ctx, root, depth, { side, metaSpec: spec, brace: false });
      break;
    case 'logic':
    case 'brace':
      sub = layoutHorizontalTree(ctx, root, depth, { side, metaSpec: spec, brace: spec.structure === 'brace' });
      break;
    case 'orgchart':
      sub = layoutOrgChart(ctx, root, depth, spec, spec.direction === 'up');
      break;
    case 'tree':
      sub = spec.direction === 'both' ? layoutSplitTree(ctx, root, depth) : layoutIndentedTree(ctx, root, depth, spec, side);
      break;
    case 'timeline':
      sub = spec.direction === 'down' ? layoutTimelineVertical(ctx, root, depth, spec) : layoutTimelineHorizontal(ctx, root, depth, spec);
      break;
    case 'fishbone':
      sub = layoutFishbone(ctx, root, depth, spec, spec.direction === 'left');
      break;
    case 'treetable':
      sub =
        spec.direction === 'down'
          ? layoutTreeTableColumns(ctx, root, depth, spec)
          : layoutTreeTableRows(ctx, root, depth, { metaSpec: spec, outerFrame: true });
      break;
  }
  sub.hasOverrideBoundary = depth > 0 && ctx.overrides[root] !== undefined;
  return sub;
}
