// Moving every primitive of a scene by an offset, for the headings and the stacking of sheets.

import { shiftRect, shiftSegment, type ExportScene } from '../layout';

/** A copy of the scene's primitives moved by (dx, dy); size, colours and titles stay. */
export function moveScene(scene: ExportScene, dx: number, dy: number): ExportScene {
  const moved: ExportScene = {
    ...scene,
    nodes: scene.nodes.map((node) => ({ ...node, rect: shiftRect(node.rect, dx, dy) })),
    edges: scene.edges.map((edge) => ({
      ...edge,
      cubic: shiftSegment(edge.cubic, dx, dy),
      ...(edge.labelFrame ? { labelFrame: shiftRect(edge.labelFrame, dx, dy) } : {}),
    })),
  };
  if (scene.boundaries) {
    moved.boundaries = scene.boundaries.map((boundary) => ({
      ...boundary,
      rect: shiftRect(boundary.rect, dx, dy),
      ...(boundary.titleRect ? { titleRect: shiftRect(boundary.titleRect, dx, dy) } : {}),
    }));
  }
  if (scene.decorations) {
    moved.decorations = scene.decorations.map((decoration) => ({
      ...decoration,
      segments: decoration.segments.map((segment) => shiftSegment(segment, dx, dy)),
      ...(decoration.rect ? { rect: shiftRect(decoration.rect, dx, dy) } : {}),
    }));
  }
  if (scene.summaries) {
    moved.summaries = scene.summaries.map((summary) => ({
      ...summary,
      braceSegments: summary.braceSegments.map((segment) => shiftSegment(segment, dx, dy)),
      boxRect: shiftRect(summary.boxRect, dx, dy),
    }));
  }
  if (scene.headings) moved.headings = scene.headings.map((heading) => ({ ...heading, x: heading.x + dx, y: heading.y + dy }));
  return moved;
}
