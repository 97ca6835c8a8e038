// One topic's drawable box: fill, text and frame after the topic's own style, the theme and the
// table-cell rules.

import { resolveTopicLook, topicCornerRadius, type Node, type Theme } from '../../model/index';
import type { NodeLayoutMeta, Rect } from '../structures/index';
import { mixColour } from './mix-colour';
import type { SceneColours } from './scene-colours';
import type { SceneNode } from './types';

/** One topic as a scene box, styled by its own style, the theme and the table-cell rules. */
export function sceneNode(
  topic: Node,
  rect: Rect,
  isExportRoot: boolean,
  meta: NodeLayoutMeta | undefined,
  childIds: string[],
  colours: SceneColours,
  theme: Pick<Theme, 'tokens'> | null | undefined,
): SceneNode {
  const style = topic.style;
  const tableCell = meta?.tableCell === true;
  const tableHeader = meta?.tableHeader === true;
  const color = style?.color ?? (isExportRoot ? colours.rootText : undefined) ?? colours.nodeText;
  const backgroundColor =
    style?.backgroundColor ??
    (isExportRoot ? colours.rootSurface : undefined) ??
    (tableCell && tableHeader ? mixColour(colours.nodeSurface, colours.nodeBorder, 0.08) : colours.nodeSurface);
  const borderColor =
    style?.color ??
    (isExportRoot ? (colours.rootBorder ?? colours.rootSurface) : undefined) ??
    colours.nodeBorder;

  // Only the frame's width, dash and inset are taken from the shared look; its colours follow the
  // export rules above (the root's own colours apply to the export root only).
  const frame = resolveTopicLook(theme, style, false).frame;
  let borderWidth = frame.width;
  let borderDash = [...frame.dash];
  let borderInset = frame.doubleInset ?? 0;
  if (tableCell) {
    // Table cells keep a plain grid line whatever the frame style.
    borderWidth = frame.width === 0 ? 1 : Math.max(1, frame.width);
    borderDash = [];
    borderInset = 0;
  }

  const node: SceneNode = {
    id: topic.id,
    title: topic.title,
    rect: { ...rect },
    radius: tableCell ? 0 : topicCornerRadius(style, rect.width, rect.height),
    backgroundColor,
    color,
    borderColor,
    borderWidth,
    borderDash,
    borderInset,
    bold: style?.fontWeight === 'bold' || tableHeader,
    childIds,
  };
  if (tableCell) node.tableCell = true;
  if (tableHeader) node.tableHeader = true;
  return node;
}
