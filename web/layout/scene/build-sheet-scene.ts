// Turns one sheet (or one branch of it) into an ExportScene: layout, styles and colours resolved
// into flat primitives in picture coordinates.

import {
  Extent,
  collectNodeLayouts,
  connectorSegments,
  layoutSheet,
  shiftRect,
  shiftSegment,
  topicsById,
  visibleLayoutNodes,
  type LayoutResult,
  type LayoutSpec,
  type Rect,
} from '../structures/index';
import {
  effectiveSheetLayout,
  readGroups,
  readLayoutSpec,
  readWidth,
  type Document,
  type Sheet,
} from '../../model/index';
import { estimateTopicSize } from '../measure/index';
import { BranchResolver } from './branch-colours';
import { resolveSceneColours } from './scene-colours';
import { sceneNode } from './scene-node';
import { placeRelations } from './scene-relations';
import { arrangeSheet, layoutParents, manualOffsetsOf } from './arrange-sheet';
import { groupTitleSize } from './group-title-size';
import type {
  ExportScene,
  SceneBoundary,
  SceneDecoration,
  SceneSummary,
  SceneEdge,
  SceneMeasure,
  SceneNode,
  SceneOptions,
  SceneResult,
} from './types';

/** Margin round a scene when the caller gives none. */
export const DEFAULT_SCENE_PADDING = 24;
/** Longest scene edge allowed when the caller gives no limit. */
export const DEFAULT_SCENE_MAX_EDGE = 4096;
/** Room the margin pass keeps round everything that is drawn. */
const MARGIN = 8;

/** Failure text when the build was cancelled. */
export const CANCELLED_MESSAGE = '导出已取消';
/** Failure text when the branch to export is not on the sheet. */
export const NODE_NOT_FOUND_MESSAGE = '导出范围找不到节点';
/** Failure text when there is nothing to draw. */
export const SCENE_EMPTY_MESSAGE = '布局结果为空';

/** Failure text when the scene exceeds the edge limit. */
export function sceneTooLargeMessage(width: number, height: number, maxEdge: number): string {
  return `图像 ${width}×${height} 超过单边上限 ${maxEdge}`;
}

/** Without the export font: the bare estimate widened by 16. */
const bareMeasure: SceneMeasure = (title) => {
  const size = estimateTopicSize(title);
  return { width: size.width + 16, height: size.height };
};

/** Builds the drawable scene of a sheet (or one branch of it) for the exporters. */
export function buildSheetScene(document: Document, sheet: Sheet, options: SceneOptions = {}): SceneResult {
  if (options.signal?.aborted) return { ok: false, code: 'cancelled', message: CANCELLED_MESSAGE };
  const padding = options.padding ?? DEFAULT_SCENE_PADDING;
  const maxEdge = options.maxEdge ?? DEFAULT_SCENE_MAX_EDGE;
  const measure = options.measure ?? bareMeasure;
  const theme = document.theme;

  const byId = topicsById(sheet.nodes);
  const branchScope = options.scope?.kind === 'branch' ? options.scope : undefined;
  const rootId = branchScope ? branchScope.nodeId : sheet.rootNodeId;
  if (!byId.has(rootId)) return { ok: false, code: 'node-not-found', message: NODE_NOT_FOUND_MESSAGE };

  // Exports always show every descendant, collapsed or not.
  const layoutNodes = visibleLayoutNodes(sheet, rootId, new Set(), (topic) => measure(topic.title, topic.style?.fontWeight === 'bold'), byId);
  const parentOf = new Map<string, string | null>();
  for (const node of sheet.nodes) for (const child of node.children) if (!parentOf.has(child)) parentOf.set(child, node.id);
  parentOf.set(sheet.rootNodeId, null);
  const exported = new Set(layoutNodes.map((n) => n.id));

  const groups = readGroups(sheet.extensions);
  const hasGroups = groups.boundaries.length > 0 || groups.summaries.length > 0;
  const nodeLayouts = collectNodeLayouts(sheet);
  const rootSpec = branchScope ? readLayoutSpec(byId.get(rootId)!.extensions) : undefined;
  nodeLayouts.delete(rootId);
  for (const id of [...nodeLayouts.keys()]) if (!exported.has(id)) nodeLayouts.delete(id);
  const structured =
    readLayoutSpec(sheet.extensions) !== undefined || nodeLayouts.size > 0 || rootSpec !== undefined || hasGroups;
  const colours = resolveSceneColours(theme);
  const spec: LayoutSpec | undefined = structured ? (rootSpec ?? effectiveSheetLayout(sheet)) : undefined;

  const laidOut: LayoutResult = layoutSheet({
    sheetId: sheet.id,
    direction: sheet.layout.direction,
    spec,
    nodeLayouts: nodeLayouts.size > 0 ? nodeLayouts : undefined,
    lineShape: colours.lineShape,
    groups: hasGroups ? groups : undefined,
    nodes: layoutNodes,
    gap: { x: 48, y: 16 },
    documentVersion: 1,
    visibleSetVersion: 1,
    measurementVersion: 1,
  });

  // Topics the user dragged keep their offsets; exports draw no collapse buttons.
  const arranged = arrangeSheet(sheet, laidOut, layoutNodes, manualOffsetsOf(layoutNodes, byId), {
    spec,
    lineShape: colours.lineShape,
    groups,
    buttonNodeIds: new Set(),
    measureTitle: (title) => groupTitleSize(measure, title),
  });
  const layout = arranged.layout;
  const exportParents = layoutParents(layoutNodes);
  const groupShapes = arranged.groups;

  // Content box and picture size before the margin pass.
  const content = new Extent();
  if (layout.rects.size > 0) content.addRect(arranged.bounds);
  const W = content.toRect();
  const q = Math.ceil(W.width + 2 * padding);
  const j = Math.ceil(W.height + 2 * padding);
  if (q > maxEdge || j > maxEdge) return { ok: false, code: 'scene-too-large', message: sceneTooLargeMessage(q, j, maxEdge) };
  if (q <= 0 || j <= 0) return { ok: false, code: 'scene-empty', message: SCENE_EMPTY_MESSAGE };
  const dx = padding - W.x;
  const dy = padding - W.y;

  const branches = new BranchResolver(parentOf, rootId, theme);
  const nodes: SceneNode[] = [];
  for (const ln of layoutNodes) {
    const topic = byId.get(ln.id)!;
    const laid = layout.rects.get(ln.id);
    const rect = laid ? shiftRect(laid, dx, dy) : { x: 0, y: 0, ...estimateTopicSize(topic.title) };
    const childIds = topic.children.filter((c) => exported.has(c) && parentOf.get(c) === topic.id);
    nodes.push(sceneNode(topic, rect, ln.id === rootId, layout.nodeMeta?.get(ln.id), childIds, colours, theme));
  }

  const edges: SceneEdge[] = [];
  const branchEdge = (childId: string, width: number, segment: SceneEdge['cubic']): SceneEdge => ({
    kind: 'branch',
    color: branches.colour(childId),
    width,
    dash: [...colours.lineDash],
    cubic: shiftSegment(segment, dx, dy),
  });
  if (layout.edges) {
    for (const edge of layout.edges) {
      const width = edge.kind === 'spine' ? Math.max(2.5, colours.lineWidth) : colours.lineWidth;
      for (const segment of edge.segments) edges.push(branchEdge(edge.childId, width, segment));
    }
  } else {
    for (const ln of layoutNodes) {
      if (ln.parentId === null) continue;
      const parent = layout.rects.get(ln.parentId);
      const child = layout.rects.get(ln.id);
      if (!parent || !child) continue;
      for (const segment of connectorSegments(parent, child, sheet.layout.direction, colours.lineShape)) {
        edges.push(branchEdge(ln.id, colours.lineWidth, segment));
      }
    }
  }

  // Relations between exported topics, routed over the picture's boxes.
  const sceneRects = new Map<string, Rect>();
  for (const n of nodes) sceneRects.set(n.id, n.rect);
  for (const r of placeRelations(sheet.relations ?? [], sceneRects, exportParents, sheet.layout.direction)) {
    const edge: SceneEdge = {
      kind: 'relation',
      color: colours.relation,
      width: colours.relationWidth,
      dash: [...colours.relationDash],
      cubic: r.cubic,
    };
    if (r.label !== undefined && r.labelFrame) {
      edge.label = r.label;
      edge.labelFrame = r.labelFrame;
    }
    edges.push(edge);
  }

  const decorations: SceneDecoration[] = [];
  const frameWidth = readWidth(theme?.tokens, 'node.border.width') ?? 1;
  for (const decoration of layout.decorations ?? []) {
    const tableFrame = decoration.kind === 'table-frame';
    const owner = decoration.branchRootId;
    decorations.push({
      kind: decoration.kind,
      segments: decoration.segments.map((s) => shiftSegment(s, dx, dy)),
      ...(decoration.rect ? { rect: shiftRect(decoration.rect, dx, dy) } : {}),
      color: tableFrame
        ? colours.nodeBorder
        : owner === undefined || owner === rootId
          ? colours.branch
          : branches.colour(owner),
      width: tableFrame ? Math.max(1.25, frameWidth) : Math.max(2, colours.lineWidth),
    });
  }

  const scene: ExportScene = {
    width: q,
    height: j,
    nodes,
    edges,
    sheetTitle: sheet.title,
    canvasColor: colours.canvas,
    branchColor: colours.branch,
    relationColor: colours.relation,
    textColor: colours.nodeText,
    labelSurface: colours.labelSurface,
    labelText: colours.labelText,
    labelBorder: colours.labelBorder,
    labelRadius: colours.labelRadius,
    labelStroke: colours.labelStroke,
    labelUnderline: colours.labelUnderline,
  };
  if (decorations.length > 0) scene.decorations = decorations;
  if (groupShapes) {
    const boundaries: SceneBoundary[] = groupShapes.boundaries.map((b) => {
      const colour = b.color ?? colours.branch;
      const boundary: SceneBoundary = {
        id: b.id,
        rect: shiftRect(b.rect, dx, dy),
        shape: b.shape,
        strokeColor: colour,
        fillColor: colour,
        textColor: colours.nodeText,
      };
      if (b.title !== undefined && b.title.trim() !== '') boundary.title = b.title;
      if (b.titleRect && boundary.title !== undefined) boundary.titleRect = shiftRect(b.titleRect, dx, dy);
      return boundary;
    });
    const summaries: SceneSummary[] = groupShapes.summaries.map((g) => ({
      id: g.id,
      braceSegments: g.braceSegments.map((seg) => shiftSegment(seg, dx, dy)),
      boxRect: shiftRect(g.boxRect, dx, dy),
      title: g.title,
      strokeColor: g.color ?? colours.branch,
      fillColor: colours.nodeSurface,
      textColor: colours.nodeText,
    }));
    if (boundaries.length > 0) scene.boundaries = boundaries;
    if (summaries.length > 0) scene.summaries = summaries;
  }

  applyMargin(scene);
  if (scene.width > maxEdge || scene.height > maxEdge) {
    return { ok: false, code: 'scene-too-large', message: sceneTooLargeMessage(scene.width, scene.height, maxEdge) };
  }
  return { ok: true, scene };
}

/**
 * Keeps a margin of 8 round whatever reaches outside the picture (curves, labels, frames), and
 * adds 8 on each side when nothing does.
 */
function applyMargin(scene: ExportScene): void {
  const outside = new Extent();
  outside.addPoint(0, 0);
  outside.addPoint(scene.width, scene.height);
  for (const edge of scene.edges) {
    outside.addSegment(edge.cubic);
    if (edge.labelFrame) outside.addRect(edge.labelFrame, 4);
  }
  for (const b of scene.boundaries ?? []) outside.addRect(b.rect);
  for (const d of scene.decorations ?? []) {
    if (d.rect) outside.addRect(d.rect);
    for (const s of d.segments) outside.addSegment(s);
  }
  for (const s of scene.summaries ?? []) {
    outside.addRect(s.boxRect);
    for (const seg of s.braceSegments) outside.addSegment(seg);
  }
  const sx = MARGIN - outside.minX;
  const sy = MARGIN - outside.minY;
  scene.width = Math.ceil(Math.max(scene.width, outside.maxX + MARGIN) + MARGIN - outside.minX);
  scene.height = Math.ceil(Math.max(scene.height, outside.maxY + MARGIN) + MARGIN - outside.minY);
  for (const n of scene.nodes) n.rect = shiftRect(n.rect, sx, sy);
  for (const e of scene.edges) {
    e.cubic = shiftSegment(e.cubic, sx, sy);
    if (e.labelFrame) e.labelFrame = shiftRect(e.labelFrame, sx, sy);
  }
  for (const b of scene.boundaries ?? []) {
    b.rect = shiftRect(b.rect, sx, sy);
    if (b.titleRect) b.titleRect = shiftRect(b.titleRect, sx, sy);
  }
  for (const d of scene.decorations ?? []) {
    d.segments = d.segments.map((s) => shiftSegment(s, sx, sy));
    if (d.rect) d.rect = shiftRect(d.rect, sx, sy);
  }
  for (const s of scene.summaries ?? []) {
    s.boxRect = shiftRect(s.boxRect, sx, sy);
    s.braceSegments = s.braceSegments.map((seg) => shiftSegment(seg, sx, sy));
  }
}
