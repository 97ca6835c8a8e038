import { polyline, straightSegment } from './geometry';
import { decorationBranch, type LayoutContext, makeEdge, metaFor, placeNode } from './context';
import { spineItems } from './spine-items';
import { SubLayoutBuilder } from './sub-layout';
import type { CubicSegment, LayoutSpec, SubLayout } from './types';

const SLOPE = 0.52;

interface Bone {
  parts: SubLayout;
  extentStart: number;
  extentEnd: number;
}

/**
 * Fishbone: causes on bones that lean away from the head, alternating above and below the
 * spine, packed along it on two tracks so that neighbouring bones on a side do not collide.
 */
export function layoutFishbone(ctx: LayoutContext, root: number, depth: number, spec: LayoutSpec, headLeft: boolean): SubLayout {
  const { width, height } = ctx.index;
  // Bones lean away from the head: +x per unit of distance from the spine when the head is left.
  const lean = headLeft ? 1 : -1;
  const boneX = (y: number): number => lean * Math.abs(y) * SLOPE;
  const bones: Bone[] = [];

  spineItems(ctx, root, depth, headLeft ? 'right' : 'left', spec).forEach(({ child, sub, cluster }, i) => {
    const above = i % 2 === 0;
    const away = above ? -1 : 1;
    const bone = new SubLayoutBuilder(ctx);
    let extentStart: number;
    let extentEnd: number;
    let boneSegments: CubicSegment[];
    if (sub) {
      const childRect = bone.merge(sub, 0, above ? -(28 + sub.height) : 28);
      boneSegments = [straightSegment(0, 0, childRect.x + childRect.width / 2, above ? childRect.y + childRect.height : childRect.y)];
      extentStart = -32;
      extentEnd = sub.width + 32;
    } else {
      const childWidth = width[child]!;
      const childHeight = height[child]!;
      const meta = metaFor(ctx, 'fishbone', spec.direction, above ? 'up' : 'down');
      bone.nodes.push(child);
      if (!cluster) {
        const bx = lean * 72 * SLOPE - childWidth / 2;
        const by = away * 72 - childHeight / 2;
        placeNode(ctx, child, bx, by, meta);
        const nearY = above ? by + childHeight : by;
        boneSegments = polyline([0, 0, boneX(nearY), nearY, bx + childWidth / 2, nearY]);
        extentStart = Math.min(0, bx) - 16;
        extentEnd = Math.max(0, bx + childWidth) + 16;
      } else {
        const reach = Math.max(64, cluster.height + 48) + childHeight / 2 + 8;
        const bx = lean * reach * SLOPE - childWidth / 2;
        const by = away * reach - childHeight / 2;
        placeNode(ctx, child, bx, by, meta);
        extentStart = Math.min(0, bx);
        extentEnd = Math.max(0, bx + childWidth);
        const clusterTop = above ? -24 - cluster.height : 24;
        for (const anchor of cluster.anchors) {
          const ay = clusterTop + anchor.y;
          const far = above ? ay : ay + anchor.sub.height;
          const ax = headLeft ? boneX(far) + 24 : boneX(far) - 24 - anchor.sub.width;
          const anchorRect = bone.merge(anchor.sub, ax, ay);
          const centreY = anchorRect.y + anchorRect.height / 2;
          const facing = headLeft ? anchorRect.x : anchorRect.x + anchorRect.width;
          bone.edges.push(makeEdge(ctx, child, anchor.child, [straightSegment(boneX(centreY), centreY, facing, centreY)]));
          extentStart = Math.min(extentStart, ax - 32);
          extentEnd = Math.max(extentEnd, ax + anchor.sub.width + 32);
        }
        const nearY = above ? by + childHeight : by;
        const nearX = boneX(nearY);
        const lo = bx + 2;
        const hi = bx + childWidth - 2;
        boneSegments = [straightSegment(0, 0, nearX, nearY)];
        if (nearX < lo || nearX > hi) {
          const target = nearX < lo ? lo : hi;
          boneSegments.push(straightSegment(nearX, nearY, target, nearY));
        }
      }
    }
    bone.edges.unshift(makeEdge(ctx, root, child, boneSegments));
    bones.push({ parts: bone.finishUnnormalised(child, 0, 0), extentStart, extentEnd });
  });

  // Bones alternate between two tracks (above and below the spine); each keeps clear of the
  // previous bone on its own track and starts at least 24 beyond the latest bone on the other.
  const rootWidth = width[root]!;
  const rootHeight = height[root]!;
  const start = headLeft ? rootWidth + 48 : 66;
  const nextFree = [start, start];
  const extentEnd = [start, start];
  const xs: number[] = [];
  for (let i = 0; i < bones.length; i++) {
    const bone = bones[i]!;
    const track = i % 2;
    const otherTrack = 1 - track;
    const x = Math.max(nextFree[track]!, extentEnd[track]! + 24 - bone.extentStart);
    nextFree[track] = x + 46;
    extentEnd[track] = x + bone.extentEnd;
    nextFree[otherTrack] = Math.max(nextFree[otherTrack]!, x + 24);
    xs.push(x);
  }

  const builder = new SubLayoutBuilder(ctx, [root]);
  const branchRootId = decorationBranch(ctx, root, depth);
  if (headLeft) {
    placeNode(ctx, root, 0, -rootHeight / 2, metaFor(ctx, 'fishbone', spec.direction, 'right'));
    let tail = rootWidth + 64;
    bones.forEach((bone, i) => (tail = Math.max(tail, xs[i]! + bone.extentEnd + 28)));
    builder.decorations.push(
      { kind: 'fishbone-spine', branchRootId, segments: [straightSegment(rootWidth, 0, tail, 0)] },
      { kind: 'fishbone-tail', branchRootId, segments: polyline([tail, 0, tail + 36, -26, tail + 24, 0, tail + 36, 26, tail, 0]) },
    );
  } else {
    let lastX = 66;
    let reach = -Infinity;
    bones.forEach((bone, i) => {
      lastX = Math.max(lastX, xs[i]!);
      reach = Math.max(reach, xs[i]! + bone.extentEnd + 24);
    });
    const head = Math.max(lastX + 44, reach);
    placeNode(ctx, root, head, -rootHeight / 2, metaFor(ctx, 'fishbone', spec.direction, 'left'));
    builder.decorations.push(
      { kind: 'fishbone-spine', branchRootId, segments: [straightSegment(36, 0, head, 0)] },
      { kind: 'fishbone-tail', branchRootId, segments: polyline([36, 0, 0, -26, 12, 0, 0, 26, 36, 0]) },
    );
  }
  bones.forEach((bone, i) => builder.merge(bone.parts, xs[i]!, 0));
  return builder.finish(root);
}
