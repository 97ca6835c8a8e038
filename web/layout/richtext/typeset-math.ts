// TeX typesetting for titles and notes, with KaTeX locked down and every call guarded.

import katex from 'katex';
import { LruCache } from './lru-cache';

/** HTML with accessible MathML beside it, or the accessible MathML alone. */
export type MathOutput = 'htmlAndMathml' | 'mathml';

/** Longest formula source that is typeset. */
export const MAX_TEX_LENGTH = 4000;
/** How many typeset formulas are kept. */
export const MATH_CACHE_ENTRIES = 2048;
/**
 * Total size of cached markup, in UTF-16 code units (8 MiB of memory). A single long formula can
 * typeset to hundreds of kilobytes, so the entry count alone does not bound the cache.
 */
export const MATH_CACHE_BUDGET = 4 * 1024 * 1024;

const cache = new LruCache<string, string | null>({
  maxEntries: MATH_CACHE_ENTRIES,
  maxWeight: MATH_CACHE_BUDGET,
  weigh: (markup) => (markup === null ? 0 : markup.length),
});

/** Typeset markup for a formula, or null when it cannot be typeset (show its source instead). */
export function typesetMath(tex: string, display: boolean, output: MathOutput = 'htmlAndMathml'): string | null {
  const source = tex.trim();
  if (source === '' || source.length > MAX_TEX_LENGTH) return null;
  const key = `${output}\u0000${display ? 1 : 0}\u0000${source}`;
  const cached = cache.get(key);
  if (cached !== undefined || cache.has(key)) return cached ?? null;
  let markup: string | null;
  try {
    markup = katex.renderToString(source, {
      displayMode: display,
      output,
      throwOnError: false,
      strict: 'ignore',
      trust: false,
      maxSize: 50,
      maxExpand: 1000,
    });
  } catch {
    // Errors are rendered into the output, but some inputs (very deep nesting) still throw.
    markup = null;
  }
  cache.set(key, markup);
  return markup;
}

/** Empties the formula cache (tests and memory pressure). */
export function clearMathCache(): void {
  cache.clear();
}

/** Entries and total size of the formula cache. */
export function mathCacheStats(): { entries: number; size: number } {
  return { entries: cache.size, size: cache.weight };
}
