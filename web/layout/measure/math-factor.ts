// How much taller a title's formulas make it.

import { parseInlineText, type InlineNode } from '../richtext/index';

/** 1 without math, 1.25 for simple formulas, 1.65 for display formulas or tall constructs. */
export type MathFactor = 1 | 1.25 | 1.65;

const TALL_COMMAND =
  /\\(?:frac|dfrac|tfrac|cfrac|binom|sum|int|oint|prod|coprod|lim|sup|inf|sqrt|matrix|pmatrix|bmatrix|vmatrix|overset|underset|stackrel|overbrace|underbrace)(?![A-Za-z])|\\begin\{/;

/** How much taller a title's formulas make it. */
export function mathFactor(title: string): MathFactor {
  if (!title.includes('$')) return 1;
  let factor: MathFactor = 1;
  const stack: InlineNode[] = [...parseInlineText(title)];
  for (let node = stack.pop(); node !== undefined; node = stack.pop()) {
    if (node.type === 'math') {
      if (node.display || TALL_COMMAND.test(node.value)) return 1.65;
      factor = 1.25;
    } else if ('children' in node) {
      stack.push(...node.children);
    }
  }
  return factor;
}

/** Extra height of a title at `fontSize` for its math: ceil(f · (factor − 1) · 1.4). */
export function mathExtraHeight(fontSize: number, factor: MathFactor): number {
  // (factor − 1) · 1.4 is 0.91 or 0.35; kept in hundredths so that exact products stay exact.
  const hundredths = factor === 1.65 ? 91 : factor === 1.25 ? 35 : 0;
  return Math.ceil((fontSize * hundredths) / 100);
}
