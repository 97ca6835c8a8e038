import { effectiveSheetLayout, isValidLayoutSpec } from '../../model/index';
import { partsExtent } from './bounds';
import { createContext } from './context';
import { Extent } from './geometry';
import { layoutStructure } from './dispatch';
import { layoutLegacyTree } from './legacy-layout';
import { IndexedMap } from './indexed-map';
import { buildTreeIndex } from './tree-index';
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

/**
 * Positions every topic of one sheet. With a structure (or any per-topic structure) the
 * result also carries meta, connectors and ornaments; otherwise it is the basic layout.
 */
export function computeLayout(input: LayoutInput): LayoutResult {
  const gap = input.gap ?? DEFAULT_LAYOUT_GAP;
  const versions = {
    sheetId: input.sheetId,
    documentVersion: input.documentVersion,
    visibleSetVersion: input.visibleSetVersion,
    measurementVersion: input.measurementVersion,
  };
  const entries = overrideEntries(input.nodeLayouts);
  const structured = input.spec !== undefined || entries.length > 0;
  if (input.nodes.length === 0) {
    const empty: LayoutResult = { ...versions, rects: new Map(), bounds: { x: 0, y: 0, width: 0, height: 0 } };
    return structured ? { ...empty, nodeMeta: new Map(), edges: [], decorations: [] } : empty;
  }
  const index = buildTreeIndex(input.nodes);

  if (!structured) {
    const placed = layoutLegacyTree(index, input.direction, gap);
    const dense = new Array<Rect | undefined>(index.count);
    const extent = new Extent();
    for (const n of placed.order) {
      dense[n] = { x: placed.x[n]!, y: placed.y[n]!, width: placed.w[n]!, height: placed.h[n]! };
      extent.addBox(placed.x[n]!, placed.y[n]!, placed.w[n]!, placed.h[n]!);
    }
    // The basic layout's bounds enclose the topic boxes only.
    return { ...versions, rects: new IndexedMap(index.indexById, index.ids, dense), bounds: extent.toRect() };
  }

  const overrides = new Array<LayoutSpec | undefined>(index.count);
  for (const [id, layout] of entries) {
    const i = index.indexById.get(id);
    if (i !== undefined && isValidLayoutSpec(layout)) overrides[i] = { structure: layout.structure, direction: layout.direction };
  }
  // A focused or exported branch is drawn with its own structure when it has one.
  const spec =
    overrides[index.root] ?? (isValidLayoutSpec(input.spec) ? input.spec : effectiveSheetLayout({ layout: { type: 'mindmap', direction: input.direction } }));
  const ctx = createContext(
    index,
    gap,
    input.lineShape ?? 'curve',
    overrides,
    input.groups?.boundaries ?? [],
    layoutStructure,
  );
  const sub = layoutStructure(ctx, index.root, spec, 0, -1);

  const dense = new Array<Rect | undefined>(index.count);
  for (const n of sub.nodes) dense[n] = { x: ctx.x[n]!, y: ctx.y[n]!, width: ctx.w[n]!, height: ctx.h[n]! };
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
