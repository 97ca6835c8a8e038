// The size of a relation label's frame on the canvas.

import { collapseText } from '../measure/fallback-text';

/** Widest a relation label frame grows. */
export const RELATION_LABEL_MAX_WIDTH = 144;
/** Height of a relation label frame. */
export const RELATION_LABEL_HEIGHT = 20;

/** Frame size of a label: 12 per wide character, 7.44 per printable ASCII one, plus 12; null when blank. */
export function relationLabelSize(text: string): { width: number; height: number } | null {
  const label = collapseText(text);
  if (label === '') return null;
  let sum = 0;
  for (const ch of label) {
    const code = ch.codePointAt(0)!;
    sum += 12 * (code >= 0x20 && code <= 0x7e ? 0.62 : 1);
  }
  return { width: Math.min(RELATION_LABEL_MAX_WIDTH, Math.ceil(sum + 12)), height: RELATION_LABEL_HEIGHT };
}
