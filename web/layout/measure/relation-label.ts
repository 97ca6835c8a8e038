// Fitting a relation label's text into its frame for export.

import type { ExportFont } from './export-font';
import { textWidth } from './export-measure';
import { collapseText } from './fallback-text';

/** Font size of relation labels in exports. */
export const RELATION_LABEL_FONT_SIZE = 12;
const ELLIPSIS = '...';

/** A relation label's text and the frame it is drawn in. */
export interface RelationLabelFrame {
  text: string;
  width: number;
  height: number;
}

/**
 * The text drawn in a relation label's frame (frame width − 12 at size 12): all of it when it
 * fits, else the longest prefix with "..." that fits, else the first character alone.
 */
export function paintRelationLabel(font: ExportFont, label: RelationLabelFrame): { text: string; width: number; height: number } | null {
  const text = collapseText(label.text);
  if (text === '') return null;
  const room = label.width - 12;
  const widthOf = (s: string): number => textWidth(font, s, RELATION_LABEL_FONT_SIZE);
  const fitted = (s: string): { text: string; width: number; height: number } => ({ text: s, width: widthOf(s), height: label.height });
  if (widthOf(text) <= room) return fitted(text);
  const chars = Array.from(text);
  // Widths grow with the prefix, so the longest fitting prefix is found by bisection.
  let lo = 0;
  let hi = chars.length - 1;
  while (lo < hi) {
    const mid = Math.ceil((lo + hi) / 2);
    if (widthOf(chars.slice(0, mid).join('') + ELLIPSIS) <= room) lo = mid;
    else hi = mid - 1;
  }
  if (lo >= 1) return fitted(chars.slice(0, lo).join('') + ELLIPSIS);
  return fitted(chars[0] as string);
}
