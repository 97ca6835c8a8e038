import { layoutCluster } from './cluster';
import { polyline, straightSegment } from './geometry';
import {
  branchFor,
  decorationBranch,
  type LayoutContext,
  makeEdge,
  metaFor,
  overrideOf,
  placeNode,
} from './context';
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
  const { childStart, childList, width, height } = ctx.index;
  const c = headLeft ? 1 : -1;
  const clusterSide = headLeft ? 'right' : 'left';
  const boneX = (y: number): number => c * Math.abs(y) * SLOPE;
  const s0 = childStart[root]!;
  const k = childStart[root + 1]! - s0;
  const bones: Bone[] = [];

  for (let i = 0; i < k; i++) {
    const child = childList[s0 + i]!;
    const above = i % 2 === 0;
    const away = above ? -1 : 1;
    ctx.branch[child] = branchFor(ctx, root, child, root, depth);
    const bone = new SubLayoutBuilder(ctx);
    const override = overrideOf(ctx, child, depth);
    let extentStart: number;
    let extentEnd: number;
    let boneSegments: CubicSegment[];
    if (override) {
      const sub = ctx.nest(ctx, child, override, depth + 1, ctx.branch[child]!);
      const r = bone.merge(sub, 0, above ? -(28 + sub.height) : 28);
      boneSegments = [straightSegment(0, 0, r.x + r.width / 2, above ? r.y + r.height : r.y)];
      extentStart = -32;
      extentEnd = sub.width + 32;
    } else {
      const w = width[child]!;
      const h = height[child]!;
      const meta = metaFor(ctx, 'fishbone', spec.direction, above ? 'up' : 'down');
      bone.nodes.push(child);
      if (childStart[child + 1]! === childStart[child]!) {
        const bx = c * 72 * SLOPE - w / 2;
        const by = away * 72 - h / 2;
        placeNode(ctx, child, bx, by, meta);
        const yn = above ? by + h : by;
        boneSegments = polyline([0, 0, boneX(yn), yn, bx + w / 2, yn]);
        extentStart = Math.min(0, bx) - 16;
        extentEnd = Math.max(0, bx + w) + 16;
      } else {
        const cluster = layoutCluster(ctx, child, root, depth, clusterSide, spec);
        const b = Math.max(64, cluster.height + 48) + h / 2 + 8;
        const bx = c * b * SLOPE - w / 2;
        const by = away * b - h / 2;
        placeNode(ctx, child, bx, by, meta);
        extentStart = Math.min(0, bx);
        extentEnd = Math.max(0, bx + w);
        const clusterTop = above ? -24 - cluster.height : 24;
        for (const a of cluster.anchors) {
          const ay = clusterTop + a.y;
          const far = above ? ay : ay + a.sub.height;
          const ax = headLeft ? boneX(far) + 24 : boneX(far) - 24 - a.sub.width;
          const r = bone.merge(a.sub, ax, ay);
          const yc = r.y + r.height / 2;
          const facing = headLeft ? r.x : r.x + r.width;
          bone.edges.push(makeEdge(ctx, child, a.child, [straightSegment(boneX(yc), yc, facing, yc)]));
          extentStart = Math.min(extentStart, ax - 32);
          extentEnd = Math.max(extentEnd, ax + a.sub.width + 32);
        }
        const yn = above ? by + h : by;
        const xn = boneX(yn);
        const lo = bx + 2;
        const hi = bx + w - 2;
        boneSegments = [straightSegment(0, 0, xn, yn)];
        if (xn < lo || xn > hi) {
          const target = xn < lo ? lo : hi;
          boneSegments.push(straightSegment(xn, yn, target, yn));
        }
      }
    }
    bone.edges.unshift(makeEdge(ctx, root, child, boneSegments));
    bones.push({ parts: bone.finishUnnormalised(child, 0, 0), extentStart, extentEnd });
  }

  const rw = width[root]!;
  const rh = height[root]!;
  const start = headLeft ? rw + 48 : 66;
  const nextFree = [start, start];
  const extentEnd = [start, start];
  const xs: number[] = [];
  for (let i = 0; i < bones.length; i++) {
    const bone = bones[i]!;
    const t = i % 2;
    const o = 1 - t;
    const x = Math.max(nextFree[t]!, extentEnd[t]! + 24 - bone.extentStart);
    nextFree[t] = x + 46;
    extentEnd[t] = x + bone.extentEnd;
    nextFree[o] = Math.max(nextFree[o]!, x + 24);
    xs.push(x);
  }

  const builder = new SubLayoutBuilder(ctx, [root]);
  const branchRootId = decorationBranch(ctx, root, depth);
  if (headLeft) {
    placeNode(ctx, root, 0, -rh / 2, metaFor(ctx, 'fishbone', spec.direction, 'right'));
    let tail = rw + 64;
    bones.forEach((bone, i) => (tail = Math.max(tail, xs[i]! + bone.extentEnd + 28)));
    builder.decorations.push(
      { kind: 'fishbone-spine', branchRootId, segments: [straightSegment(rw, 0, tail, 0)] },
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
    placeNode(ctx, root, head, -rh / 2, metaFor(ctx, 'fishbone', spec.direction, 'left'));
    builder.decorations.push(
      { kind: 'fishbone-spine', branchRootId, segments: [straightSegment(36, 0, head, 0)] },
      { kind: 'fishbone-tail', branchRootId, segments: polyline([36, 0, 0, -26, 12, 0, 0, 26, 36, 0]) },
    );
  }
  bones.forEach((bone, i) => builder.merge(bone.parts, xs[i]!, 0));
  return builder.finish(root);
}
