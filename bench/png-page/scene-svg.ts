// The browser's own way to the same picture, for the baseline: a scene written as plain SVG
// (boxes, curves, labels in the system fonts) for the browser to rasterise.
import type { ExportScene } from '../../web/layout/index';

const escape = (text: string) => text.replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);

/** The scene's boxes, edges and titles as one SVG document of the scene's size. */
export function sceneSvg(scene: ExportScene): string {
  const parts = [`<svg xmlns="http://www.w3.org/2000/svg" width="${scene.width}" height="${scene.height}">`, `<rect width="100%" height="100%" fill="${scene.canvasColor}"/>`];
  for (const edge of scene.edges) {
    const c = edge.cubic;
    parts.push(`<path d="M${c.x1} ${c.y1}C${c.c1x} ${c.c1y} ${c.c2x} ${c.c2y} ${c.x2} ${c.y2}" fill="none" stroke="${edge.color}" stroke-width="${edge.width}"/>`);
  }
  for (const node of scene.nodes) {
    const r = node.rect;
    parts.push(
      `<rect x="${r.x}" y="${r.y}" width="${r.width}" height="${r.height}" rx="${node.radius}" fill="${node.backgroundColor}" stroke="${node.borderColor}" stroke-width="${node.borderWidth}"/>`,
      `<text x="${r.x + r.width / 2}" y="${r.y + r.height / 2 + 5}" text-anchor="middle" font-size="${node.bold ? 15 : 14}" fill="${node.color}">${escape(node.title)}</text>`,
    );
  }
  parts.push('</svg>');
  return parts.join('');
}
