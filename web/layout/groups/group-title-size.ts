// Sizes of boundary title plates and summary title boxes.

import { estimateTopicSize } from '../measure/canvas-estimate';
import type { GroupTitleMeasure } from './group-types';

/** The text a summary box shows when its title is blank. */
export const SUMMARY_PLACEHOLDER = '概要';

function clamp(v: number, lo: number, hi: number): number {
  return Math.min(hi, Math.max(lo, v));
}

/** Size of a boundary's title plate. */
export function boundaryTitleSize(title: string, measure?: GroupTitleMeasure): { width: number; height: number } {
  const text = title.trim();
  if (measure) {
    const m = measure(text);
    return { width: Math.max(40, Math.ceil(m.width)), height: Math.max(20, Math.ceil(m.height)) };
  }
  let width = 16;
  for (const ch of text) {
    const code = ch.codePointAt(0)!;
    width += code >= 0x20 && code <= 0x7e ? 7.5 : 12.5;
  }
  return { width: clamp(width, 40, 220), height: 20 };
}

/** Size of a summary's title box. */
export function summaryTitleSize(title: string, measure?: GroupTitleMeasure): { width: number; height: number } {
  const text = title.trim() === '' ? SUMMARY_PLACEHOLDER : title.trim();
  if (measure) {
    const m = measure(text);
    return { width: Math.max(68, Math.ceil(m.width)), height: Math.max(32, Math.ceil(m.height)) };
  }
  const estimate = estimateTopicSize(text, { level: 2 });
  return { width: clamp(estimate.width - 8, 76, 260), height: clamp(estimate.height - 8, 32, 84) };
}
