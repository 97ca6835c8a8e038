// The size of a boundary or summary title in an export, from the exporter's own measure.

import { SUMMARY_PLACEHOLDER } from '../groups/index';
import type { SceneMeasure } from './types';

const NARROW = /^[\x20-\x7e]$/u;

/**
 * The trimmed title (or "概要" when blank) measured unbold: when wider than 120 that width by 32;
 * otherwise 20 plus 8 per narrow and 13.5 per wide character, clamped to 44..120, by 32.
 */
export function groupTitleSize(measure: SceneMeasure, title: string): { width: number; height: number } {
  const text = title.trim() === '' ? SUMMARY_PLACEHOLDER : title.trim();
  const measured = measure(text, false).width;
  if (measured > 120) return { width: measured, height: 32 };
  let width = 20;
  for (const ch of text) width += NARROW.test(ch) ? 8 : 13.5;
  return { width: Math.min(120, Math.max(44, width)), height: 32 };
}
