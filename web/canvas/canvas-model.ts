// What the canvas draws for one sheet: measured and laid-out topics in stage coordinates, their
// connectors and ornaments with resolved colours, collapse buttons, branch regions and the stage.

import {
  basicDirectionOf,
  effectiveSheetLayout,
  readCanvasOffset,
  type BasicDirection,
  readGroups,
  readLayoutSpec,
  readWidth,
  screenPalette,
  type Document,
  type ScreenPalette,
  type LayoutSpec,
  type Node,
  type Point,
  type Relation,
  type RelationCurve,
  type Sheet,
} from '../model/index';
import {
  BranchResolver,
  arrangeSheet,
  branchSlot,
  branchSlotColour,
  collapseButtonBox,
  collectNodeLayouts,
  connectorSegments,
  layoutParents,
  layoutSheet,
  listedVisibleNodes,
  measureTopic,
  pictureOverhang,
  placeRelations,
  relationCurveOf,
  resolveSceneColours,
  shiftRect,
  shiftSegment,
  topicsById,
  walkedVisibleNodes,
  type CollapseFlow,
  type CubicSegment,
  type IncrementalLayout,
  type LayoutDecorationKind,
  type LayoutInput,
  type NodeLayoutMeta,
  type PlacedRelation,
  type Rect,
  type SceneColours,
  type TopicMeasurement,
} from '../layout/index';
import { segmentsBox, segmentsPath } from './svg-path';
import type { TopicMeasureCache } from './topic-measure-cache';
import { STAGE_MARGIN, stageSize, type StageSize } from './view-geometry';

/** The canvas model's measurement rule; a layout computed under another rule is stale. */
export const CANVAS_MEASUREMENT_VERSION = 7;

/** One visible topic on the canvas: its box, meta, texts and look. */
export interface CanvasTopic {
  id: string;
  node: Node;
  parentId: string | null;
  level: number;
  /** Box in stage coordinates. */
  rect: Rect;
  measurement: TopicMeasurement;
  /** Children in the document, drawn or not. */
  childCount: number;
  collapsed: boolean;
  /** Topics hidden under this one: all its descendants when it is collapsed, else 0. */
  hiddenCount: number;
  branchId: string;
  colour: string;
  meta?: NodeLayoutMeta;
  /** Present for topics with children. */
  button?: Rect;
  buttonInside: boolean;
}

/** One connector on the canvas, with its path and look. */
export interface CanvasConnector {
  readonly parentId: string;
  readonly childId: string;
  readonly level: number;
  readonly spine: boolean;
  readonly colour: string;
  /** Box round every point of the connector, for culling. */
  readonly box: Rect;
  /** SVG path text of the connector. */
  readonly path: string;
}

/** One structure ornament on the canvas. */
export interface CanvasDecoration {
  kind: LayoutDecorationKind;
  colour: string;
  segments: CubicSegment[];
  rect?: Rect;
}

/** One relation on the canvas: its curve and label frame. */
export interface CanvasRelation {
  id: string;
  from: string;
  to: string;
  cubic: CubicSegment;
  path: string;
  box: Rect;
  fromSlot: number;
  toSlot: number;
  /** The curve the user pinned, when there is one. */
  curve?: RelationCurve;
  label?: string;
  labelFrame?: Rect;
}

/** One boundary frame on the canvas. */
export interface CanvasBoundary {
  id: string;
  /** The topic whose children it frames (null: a frame round the root). */
  parentId: string | null;
  /** The covered topics, preorder. */
  nodeIds: string[];
  rect: Rect;
  shape: 'rounded' | 'dashed' | 'brackets';
  title?: string;
  titleRect?: Rect;
  colour: string;
}

/** One summary on the canvas: its brace path and title box. */
export interface CanvasSummary {
  id: string;
  parentId: string;
  /** The covered topics, preorder. */
  nodeIds: string[];
  path: string;
  boxRect: Rect;
  title: string;
  colour: string;
}

/** The area one first-level branch covers, for the minimap's titles. */
export interface BranchRegion {
  branchId: string;
  title: string;
  slot: number;
  colour: string;
  bounds: Rect;
  head: Rect;
  count: number;
}

/** Everything the canvas draws of one sheet, laid out and styled. */
export interface CanvasModel {
  sheetId: string;
  rootId: string;
  spec: LayoutSpec;
  topics: CanvasTopic[];
  byId: Map<string, CanvasTopic>;
  connectors: CanvasConnector[];
  decorations: CanvasDecoration[];
  relations: CanvasRelation[];
  boundaries: CanvasBoundary[];
  summaries: CanvasSummary[];
  regions: BranchRegion[];
  colours: SceneColours;
  /** The theme's palette slots for the canvas style sheet; empty without a theme. */
  palette: ScreenPalette;
  nodeBorderWidth: number;
  stage: StageSize;
  /** Content box in stage coordinates. */
  content: Rect;
  /** Whether the structure lets a topic dropped on empty canvas keep a manual offset there. */
  freePlacement: boolean;
  /**
   * The boxes in layout coordinates before and after manual offsets, with the direction offsets
   * are resolved in: what a drop on empty canvas works out its offset from.
   */
  offsetLayout: { base: ReadonlyMap<string, Rect>; current: ReadonlyMap<string, Rect>; direction: BasicDirection };
  versions: { documentVersion: number; visibleSetVersion: number; measurementVersion: number };
}

/** What a canvas model is built with: collapsed topics, focus, versions and earlier sizes. */
export interface CanvasModelOptions {
  collapsed: ReadonlySet<string>;
  focusRootId?: string | null;
  documentVersion?: number;
  /** The view's sizes from earlier builds; without it every topic is measured afresh. */
  measureCache?: TopicMeasureCache;
  /** The view's layouter, which reuses its earlier runs; without it the sheet is laid out afresh. */
  layouter?: IncrementalLayout;
}

/** Topics under `id`, each counted once however the tree is shared. */
function descendantCount(byId: Map<string, Node>, id: string): number {
  const seen = new Set<string>([id]);
  const stack = [id];
  while (stack.length > 0) {
    for (const c of byId.get(stack.pop()!)?.children ?? []) {
      if (seen.has(c) || !byId.has(c)) continue;
      seen.add(c);
      stack.push(c);
    }
  }
  return seen.size - 1;
}

/**
 * What the model needs of the topics it lays out, gathered while measuring them, parallel to the
 * layout topics: arrays rather than one record per topic, which would be garbage on every build.
 */
class VisibleTopics {
  readonly nodes: Node[] = [];
  readonly levels: number[] = [];
  readonly measurements: TopicMeasurement[] = [];
  /** Children in the document, drawn or not. */
  readonly childCounts: number[] = [];
  /** Top topic of each one's first-level branch; the layout root is its own branch. */
  readonly branchIds: string[] = [];

  add(node: Node, level: number, measurement: TopicMeasurement, childCount: number, branchId: string): void {
    this.nodes.push(node);
    this.levels.push(level);
    this.measurements.push(measurement);
    this.childCounts.push(childCount);
    this.branchIds.push(branchId);
  }
}

/** Children of a topic that exist on the sheet. */
function presentChildren(byId: Map<string, Node>, node: Node): number {
  let count = 0;
  for (const c of node.children) if (byId.has(c)) count++;
  return count;
}

/**
 * A connector writes its path text when first drawn: culling draws few of a large map's
 * connectors, and writing all of them on every edit would cost more than laying them out.
 */
class LaidConnector implements CanvasConnector {
  readonly box: Rect;
  private text: string | undefined;

  constructor(
    readonly parentId: string,
    readonly childId: string,
    readonly level: number,
    readonly spine: boolean,
    readonly colour: string,
    private readonly segments: readonly CubicSegment[],
    private readonly dx: number,
    private readonly dy: number,
  ) {
    this.box = segmentsBox(segments, dx, dy);
  }

  get path(): string {
    this.text ??= segmentsPath(this.segments, this.dx, this.dy);
    return this.text;
  }
}

/** Relations placed over the laid-out boxes, keeping their labels clear of the collapse buttons. */
function relationsOver(
  relations: readonly Relation[],
  laid: readonly { id: string; rect: Rect; button?: Rect }[],
  parentOf: ReadonlyMap<string, string | null>,
  direction: Sheet['layout']['direction'],
): PlacedRelation[] {
  const rects = new Map<string, Rect>();
  const buttons: Rect[] = [];
  for (const r of laid) {
    rects.set(r.id, r.rect);
    if (r.button) buttons.push(r.button);
  }
  return placeRelations(relations, rects, parentOf, direction, buttons);
}

/** Lays out and styles one sheet for the canvas. */
export function buildCanvasModel(document: Document, sheet: Sheet, options: CanvasModelOptions): CanvasModel {
  // The map of topics by id is made only when something needs it: a sheet whose list is already
  // its tree in preorder is measured and laid out straight off the list.
  let topicMap: Map<string, Node> | undefined;
  const byId = (): Map<string, Node> => (topicMap ??= topicsById(sheet.nodes));
  const rootId = options.focusRootId != null && options.focusRootId !== sheet.rootNodeId && byId().has(options.focusRootId) ? options.focusRootId : sheet.rootNodeId;
  const theme = document.theme;
  const colours = resolveSceneColours(theme);

  // Parallel to the layout topics: the walk measures each topic once, in the order it lists them.
  const visible = new VisibleTopics();
  const cache = options.measureCache;
  // The walk lists topics in preorder, so a topic below the first level belongs to the branch of
  // the last first-level topic listed: no walk up through a parent map is needed.
  let walkBranch = rootId;
  const offsets = new Map<string, Point>();
  // Off a sound preorder list every child is present; the walk by id counts the children it finds.
  let listed = true;
  const measureVisible = (node: Node, level: number): TopicMeasurement => {
    const measurement = cache ? cache.measure(node, level, document.assets) : measureTopic(node, level, document.assets);
    if (level <= 1) walkBranch = node.id;
    visible.add(node, level, measurement, listed ? node.children.length : presentChildren(byId(), node), walkBranch);
    const offset = readCanvasOffset(node.extensions);
    if (offset) offsets.set(node.id, offset);
    return measurement;
  };
  let layoutNodes = listedVisibleNodes(sheet, rootId, options.collapsed, measureVisible);
  if (layoutNodes === null) {
    listed = false;
    layoutNodes = walkedVisibleNodes(sheet, rootId, options.collapsed, measureVisible, byId());
  }

  const groups = readGroups(sheet.extensions);
  const hasGroups = groups.boundaries.length > 0 || groups.summaries.length > 0;
  const nodeLayouts = collectNodeLayouts(sheet);
  const focusSpec = rootId !== sheet.rootNodeId ? readLayoutSpec(byId().get(rootId)?.extensions) : undefined;
  nodeLayouts.delete(rootId);
  const sheetSpec = effectiveSheetLayout(sheet);
  const structured = readLayoutSpec(sheet.extensions) !== undefined || nodeLayouts.size > 0 || focusSpec !== undefined || hasGroups;
  const spec = focusSpec ?? sheetSpec;
  const versions = {
    documentVersion: options.documentVersion ?? 1,
    visibleSetVersion: options.collapsed.size + (rootId !== sheet.rootNodeId ? 1 : 0),
    measurementVersion: CANVAS_MEASUREMENT_VERSION,
  };
  const layoutInput: LayoutInput = {
    sheetId: sheet.id,
    direction: sheet.layout.direction,
    spec: structured ? spec : undefined,
    nodeLayouts: nodeLayouts.size > 0 ? nodeLayouts : undefined,
    lineShape: colours.lineShape,
    groups: hasGroups ? groups : undefined,
    nodes: layoutNodes,
    ...versions,
  };
  // Without gaps both take the default ones.
  const laidOut = options.layouter ? options.layouter.layout(layoutInput) : layoutSheet(layoutInput);

  const buttonNodeIds = new Set<string>();
  for (let i = 0; i < layoutNodes.length; i++) if (visible.childCounts[i]! > 0) buttonNodeIds.add(layoutNodes[i]!.id);
  const arranged = arrangeSheet(sheet, laidOut, layoutNodes, offsets, {
    spec: structured ? spec : undefined,
    lineShape: colours.lineShape,
    groups,
    buttonNodeIds,
    collapsedIds: options.collapsed,
  });
  const layout = arranged.layout;
  // The parent map and the walk up through it serve only relations, ornaments and topics
  // without a box; a large map without them is spared building either.
  let parentMap: Map<string, string | null> | undefined;
  const parentOf = (): Map<string, string | null> => (parentMap ??= layoutParents(layoutNodes));
  let resolver: BranchResolver | undefined;
  const branches = (): BranchResolver => (resolver ??= new BranchResolver(parentOf(), rootId, theme));
  const slotColours = new Map<string, string>();
  const branchColour = (branchId: string): string => {
    let colour = slotColours.get(branchId);
    if (colour === undefined) {
      colour = branchSlotColour(theme, branchId);
      slotColours.set(branchId, colour);
    }
    return colour;
  };
  const rootRect = layout.rects.get(rootId);

  // Content bounds in layout coordinates: boxes, connectors, ornaments and collapse buttons.
  let minX = arranged.bounds.x;
  let minY = arranged.bounds.y;
  let maxX = arranged.bounds.x + arranged.bounds.width;
  let maxY = arranged.bounds.y + arranged.bounds.height;
  const legacyFlow = (id: string, branchId: string): CollapseFlow => {
    const d = sheet.layout.direction;
    if (d === 'left' || d === 'right' || d === 'down') return d;
    const branchRect = layout.rects.get(branchId);
    if (id === rootId || !branchRect || !rootRect) return 'right';
    return branchRect.x < rootRect.x ? 'left' : 'right';
  };
  // Topics are made with layout boxes and moved to stage coordinates once the content bounds
  // are known, so that no second record per topic is made and dropped on every build.
  const topics: CanvasTopic[] = [];
  const topicById = new Map<string, CanvasTopic>();
  for (let i = 0; i < layoutNodes.length; i++) {
    const n = layoutNodes[i]!;
    const rect = layout.rects.get(n.id);
    if (!rect) continue;
    const node = visible.nodes[i]!;
    const level = visible.levels[i]!;
    const measurement = visible.measurements[i]!;
    const childCount = visible.childCounts[i]!;
    const branchId = visible.branchIds[i]!;
    const meta = layout.nodeMeta?.get(n.id);
    const inside = meta?.collapseInside === true;
    let button: Rect | undefined;
    if (childCount > 0) {
      button = collapseButtonBox(rect, meta ? meta.collapseFlow : legacyFlow(n.id, branchId), inside);
      minX = Math.min(minX, button.x);
      minY = Math.min(minY, button.y);
      maxX = Math.max(maxX, button.x + button.width);
      maxY = Math.max(maxY, button.y + button.height);
    }
    const reach = measurement.images && measurement.imageLayout ? pictureOverhang(measurement.imageLayout, measurement.images) : null;
    if (reach) {
      minX = Math.min(minX, rect.x - reach.left);
      minY = Math.min(minY, rect.y - reach.top);
      maxX = Math.max(maxX, rect.x + rect.width + reach.right);
      maxY = Math.max(maxY, rect.y + rect.height + reach.bottom);
    }
    const collapsed = options.collapsed.has(n.id);
    const topic: CanvasTopic = {
      id: n.id,
      node,
      parentId: n.parentId,
      level,
      rect,
      measurement,
      childCount,
      collapsed,
      hiddenCount: collapsed ? descendantCount(byId(), n.id) : 0,
      branchId,
      colour: n.id === rootId ? colours.branch : branchColour(branchId),
      meta,
      button,
      buttonInside: inside,
    };
    topics.push(topic);
    topicById.set(n.id, topic);
  }
  const placed = sheet.relations?.length ? relationsOver(sheet.relations, topics, parentOf(), sheet.layout.direction) : [];
  for (const r of placed) {
    const box = segmentsBox([r.cubic]);
    minX = Math.min(minX, box.x);
    minY = Math.min(minY, box.y);
    maxX = Math.max(maxX, box.x + box.width);
    maxY = Math.max(maxY, box.y + box.height);
    if (r.labelFrame) {
      minX = Math.min(minX, r.labelFrame.x);
      minY = Math.min(minY, r.labelFrame.y);
      maxX = Math.max(maxX, r.labelFrame.x + r.labelFrame.width);
      maxY = Math.max(maxY, r.labelFrame.y + r.labelFrame.height);
    }
  }
  const dx = STAGE_MARGIN - minX;
  const dy = STAGE_MARGIN - minY;
  const shift = (r: Rect): Rect => shiftRect(r, dx, dy);
  const shiftSeg = (s: CubicSegment): CubicSegment => shiftSegment(s, dx, dy);

  for (const t of topics) {
    t.rect = shift(t.rect);
    if (t.button) t.button = shift(t.button);
  }
  // A connector takes the colour of its child's branch; the root's own colour is not a branch's.
  const connectorColour = (childId: string): string => {
    const child = childId === rootId ? undefined : topicById.get(childId);
    return child ? child.colour : branches().colour(childId);
  };

  const connectors: CanvasConnector[] = [];
  if (layout.edges) {
    for (const e of layout.edges) {
      connectors.push(new LaidConnector(e.parentId, e.childId, e.level, e.kind === 'spine', connectorColour(e.childId), e.segments, dx, dy));
    }
  } else {
    for (const t of topics) {
      if (t.parentId === null) continue;
      const parent = topicById.get(t.parentId);
      if (!parent) continue;
      const segments = connectorSegments(parent.rect, t.rect, sheet.layout.direction, colours.lineShape);
      connectors.push(new LaidConnector(t.parentId, t.id, t.level, false, t.colour, segments, 0, 0));
    }
  }

  const decorations: CanvasDecoration[] = (layout.decorations ?? []).map((d) => ({
    kind: d.kind,
    colour:
      d.kind === 'table-frame'
        ? colours.nodeBorder
        : d.branchRootId === undefined || d.branchRootId === rootId
          ? colours.branch
          : branches().colour(d.branchRootId),
    segments: d.segments.map(shiftSeg),
    ...(d.rect ? { rect: shift(d.rect) } : {}),
  }));

  const storedCurves = new Map<string, RelationCurve>();
  for (const r of sheet.relations ?? []) {
    const curve = relationCurveOf(r.extensions);
    if (curve) storedCurves.set(r.id, curve);
  }
  const relations: CanvasRelation[] = placed.map((r) => {
    const cubic = shiftSeg(r.cubic);
    const relation: CanvasRelation = {
      id: r.id,
      from: r.from,
      to: r.to,
      cubic,
      box: segmentsBox([cubic]),
      path: segmentsPath([cubic]),
      fromSlot: r.fromSlot,
      toSlot: r.toSlot,
    };
    const curve = storedCurves.get(r.id);
    if (curve) relation.curve = curve;
    if (r.label !== undefined) relation.label = r.label;
    if (r.labelFrame) relation.labelFrame = shift(r.labelFrame);
    return relation;
  });

  const boundaries: CanvasBoundary[] = (arranged.groups?.boundaries ?? []).map((b) => {
    const boundary: CanvasBoundary = { id: b.id, parentId: b.parentId, nodeIds: b.nodeIds, rect: shift(b.rect), shape: b.shape, colour: b.color ?? colours.branch };
    if (b.title !== undefined && b.title.trim() !== '' && b.titleRect) {
      boundary.title = b.title;
      boundary.titleRect = shift(b.titleRect);
    }
    return boundary;
  });
  const summaries: CanvasSummary[] = (arranged.groups?.summaries ?? []).map((g) => ({
    id: g.id,
    parentId: g.parentId,
    nodeIds: g.nodeIds,
    path: segmentsPath(g.braceSegments.map(shiftSeg)),
    boxRect: shift(g.boxRect),
    title: g.title,
    // A summary without its own colour takes the branch colour of the topic it summarises under.
    colour: g.color ?? (g.parentId === rootId ? colours.branch : branches().colour(g.parentId)),
  }));

  const regionIndex = new Map<string, BranchRegion>();
  const regions: BranchRegion[] = [];
  for (const t of topics) {
    if (t.id === rootId) continue;
    let region = regionIndex.get(t.branchId);
    if (!region) {
      const head = topicById.get(t.branchId) ?? t;
      region = {
        branchId: t.branchId,
        title: head.node.title,
        slot: branchSlot(t.branchId),
        colour: head.colour,
        bounds: { ...t.rect },
        head: head.rect,
        count: 0,
      };
      regionIndex.set(t.branchId, region);
      regions.push(region);
    }
    const b = region.bounds;
    const x1 = Math.max(b.x + b.width, t.rect.x + t.rect.width);
    const y1 = Math.max(b.y + b.height, t.rect.y + t.rect.height);
    b.x = Math.min(b.x, t.rect.x);
    b.y = Math.min(b.y, t.rect.y);
    b.width = x1 - b.x;
    b.height = y1 - b.y;
    region.count++;
  }

  const contentRaw: Rect = { x: minX, y: minY, width: maxX - minX, height: maxY - minY };
  return {
    sheetId: sheet.id,
    rootId,
    spec,
    topics,
    byId: topicById,
    connectors,
    decorations,
    relations,
    boundaries,
    summaries,
    regions,
    colours,
    palette: screenPalette(theme),
    nodeBorderWidth: readWidth(theme?.tokens, 'node.border.width') ?? 1,
    stage: stageSize(contentRaw),
    content: shift(contentRaw),
    freePlacement: spec.structure === 'mindmap' || spec.structure === 'logic',
    offsetLayout: { base: laidOut.rects, current: layout.rects, direction: structured ? basicDirectionOf(spec.direction) : sheet.layout.direction },
    versions,
  };
}
