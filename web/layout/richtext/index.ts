// Rich text of titles and notes: parsing, URL policy, derived texts and math.

export type { BlockNode, InlineNode, ListBlock, ListItem, TableAlignment, UrlKind } from './types';
export { hasMarkup } from './markup';
export { sanitizeUrl } from './sanitize-url';
export { MAX_INLINE_DEPTH, parseInlineText } from './inline-parser';
export { MAX_BLOCK_DEPTH, parseMarkdown } from './block-parser';
export { CODE_ONLY_SUMMARY, containsMath, inlinePlainText, noteSummary, titlePlainText } from './plain-text';
export { toggleTaskAt } from './toggle-task';
export { MATH_CACHE_BUDGET, MATH_CACHE_ENTRIES, MAX_TEX_LENGTH, clearMathCache, mathCacheStats, typesetMath } from './typeset-math';
export type { MathOutput } from './typeset-math';
export { LruCache } from './lru-cache';
export type { LruLimits } from './lru-cache';
