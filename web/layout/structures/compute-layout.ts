import { effectiveSheetLayout, isValidLayoutSpec } from '../../model/index';
import { partsExtent } from './bounds';
import { createContext, type NestLayout } from './context';
import type { KeptPlacement } from './kept-placement';
import { Extent } from './geometry';
import { layoutStructure } from './dispatch';
import { layoutLegacyTree } from './legacy-layout';
import { IndexedMap } from './indexed-map';
import { buildTreeIndex, type TreeIndex } from './tree-index';
import type { LayoutInput, LayoutResult, LayoutSpec, LayoutVersions, NodeLayoutMeta, Rect } from './types';

/** Gaps between levels (x) and siblings (y) when the caller gives none. */
export const DEFAULT_LAYOUT_GAP = Object.freeze({ x: 48, y: 16 });

/** Lays out a sheet with the default gaps when the caller gives none. */
export function layoutSheet(input: LayoutInput): LayoutResult {
  return computeLayout(input.gap ? input : { ...input, gap: { ...DEFAULT_LAYOUT_GAP } });
}

function overrideEntries(nodeLayouts: LayoutInput['nodeLayouts']): [string, LayoutSpec][] {
  if (!nodeLayouts) return [];
  return nodeLayouts instanceof Map ? [...nodeLayouts.entries()] : Object.entries(nodeLayouts);
}

/** The valid per-topic structures of an input, by node index. */
export function indexedOverrides(index: TreeIndex, nodeLayouts: LayoutInput['nodeLayouts']): (LayoutSpec | undefined)[] {
  const overrides = new Array<LayoutSpec | undefined>(index.count);
  for (const [id, layout] of overrideEntries(nodeLayouts)) {
    const i = index.indexById.get(id);
    if (i !== undefined && isValidLayoutSpec(layout)) overrides[i] = { structure: layout.structure, direction: layout.direction };
  }
  return overrides;
}

/** True when an input takes the structured path: it names a structure or carries per-topic ones. */
export function isStructuredInput(input: LayoutInput): boolean {
  return input.spec !== undefined || overrideEntries(input.nodeLayouts).length > 0;
}

/** How a run turns placed boxes into rect records: fresh ones, or equal ones kept from an earlier run. */
export type RectRecords = (index: number, x: number, y: number, width: number, height: number) => Rect;

const freshRect: RectRecords = (_index, x, y, width, height) => ({ x, y, width, height });

/**
 * Positions every topic of one sheet. With a structure (or any per-topic structure) the
 * result also carries meta, connectors and ornaments; otherwise it is the basic layout.
 */
export function computeLayout(input: LayoutInput): LayoutResult {
  if (input.nodes.length === 0) return emptyLayout(input);
  const index = buildTreeIndex(input.nodes);
  return layoutIndexed(input, index, isStructuredInput(input) ? indexedOverrides(index, input.nodeLayouts) : null, layoutStructure, freshRect);
}

/** The result for an input without topics. */
export function emptyLayout(input: LayoutInput): LayoutResult {
  const empty: LayoutResult = { ...versionsOf(input), rects: new Map(), bounds: { x: 0, y: 0, width: 0, height: 0 } };
  return isStructuredInput(input) ? { ...empty, nodeMeta: new Map(), edges: [], decorations: [] } : empty;
}

function versionsOf(input: LayoutInput): LayoutVersions & { sheetId: string } {
  return {
    sheetId: input.sheetId,
    documentVersion: input.documentVersion,
    visibleSetVersion: input.visibleSetVersion,
    measurementVersion: input.measurementVersion,
  };
}

/**
 * One run over an indexed, non-empty input: the basic layout when `overrides` is null, else the
 * structured one with nested boxes laid out by `nest`. `rectFor` makes the result's rect records;
 * `kept` tells what a kept layouter's previous run left.
 */
export function layoutIndexed(
  input: LayoutInput,
  index: TreeIndex,
  overrides: ReadonlyArray<LayoutSpec | undefined> | null,
  nest: NestLayout,
  rectFor: RectRecords,
  kept: KeptPlacement | null = null,
): LayoutResult {
  const gap = input.gap ?? DEFAULT_LAYOUT_GAP;
  const versions = versionsOf(input);
  if (overrides === null) {
    const placed = layoutLegacyTree(index, input.direction, gap);
    const dense = new Array<Rect | undefined>(index.count);
    const extent = new Extent();
    for (const n of placed.order) {
      dense[n] = rectFor(n, placed.x[n]!, placed.y[n]!, placed.w[n]!, placed.h[n]!);
      extent.addBox(placed.x[n]!, placed.y[n]!, placed.w[n]!, placed.h[n]!);
    }
    // The basic layout's bounds enclose the topic boxes only.
    return { ...versions, rects: new IndexedMap(index.indexById, index.ids, dense), bounds: extent.toRect() };
  }

  // A focused or exported branch is drawn with its own structure when it has one.
  const spec =
    overrides[index.root] ?? (isValidLayoutSpec(input.spec) ? input.spec : effectiveSheetLayout({ layout: { type: 'mindmap', direction: input.direction } }));
  const ctx = createContext(index, gap, input.lineShape ?? 'curve', overrides, input.groups?.boundaries ?? [], nest, kept);
  const sub = layoutStructure(ctx, index.root, spec, 0, -1);

  const dense = new Array<Rect | undefined>(index.count);
  for (const n of sub.nodes) dense[n] = rectFor(n, ctx.x[n]!, ctx.y[n]!, ctx.w[n]!, ctx.h[n]!);
  return {
    ...versions,
    rects: new IndexedMap(index.indexById, index.ids, dense),
    // Topic boxes, decoration rects and every point of every edge and decoration segment.
    bounds: partsExtent(ctx, sub.nodes, sub.edges, sub.decorations).toRect(),
    nodeMeta: new IndexedMap<NodeLayoutMeta>(index.indexById, index.ids, ctx.meta),
    edges: sub.edges,
    decorations: sub.decorations,
  };
}

/** True when a result was computed for the requested document, visible set and measurement rule. */
export function isLayoutCurrent(result: LayoutVersions, versions: LayoutVersions): boolean {
  return (
    result.documentVersion === versions.documentVersion &&
    result.visibleSetVersion === versions.visibleSetVersion &&
    result.measurementVersion === versions.measurementVersion
  );
}
