// Every text a scene draws, for the check of characters the export font lacks.

import type { ExportScene } from '../layout';

/** Topic titles, headings, relation labels, boundary titles and summary titles of the scenes, in that order per scene. */
export function* sceneTexts(scenes: readonly ExportScene[]): Generator<string> {
  for (const scene of scenes) {
    for (const node of scene.nodes) yield node.title;
    for (const heading of scene.headings ?? []) yield heading.title;
    for (const edge of scene.edges) if (edge.label !== undefined) yield edge.label;
    for (const boundary of scene.boundaries ?? []) if (boundary.title !== undefined) yield boundary.title;
    for (const summary of scene.summaries ?? []) yield summary.title;
  }
}
