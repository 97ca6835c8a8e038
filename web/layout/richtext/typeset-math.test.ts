import { beforeEach, describe, expect, test } from 'vitest';
import { LruCache } from './lru-cache';
import { MATH_CACHE_BUDGET, MAX_TEX_LENGTH, clearMathCache, mathCacheStats, typesetMath } from './typeset-math';

describe('typesetMath', () => {
  beforeEach(() => clearMathCache());

  test('typesets inline and display formulas with accessible math', () => {
    const inline = typesetMath('  x^2 ', false);
    expect(inline).toContain('class="katex"');
    expect(inline).toContain('<math');
    expect(inline).not.toContain('katex-display');
    expect(typesetMath('x^2', true)).toContain('katex-display');
    const mathml = typesetMath('x^2', false, 'mathml');
    expect(mathml).toContain('<math');
    expect(mathml).not.toContain('katex-html');
  });

  test.each([
    ['empty', '   '],
    ['too long', 'x'.repeat(MAX_TEX_LENGTH + 1)],
    // Within the length limit, yet deep enough to exhaust KaTeX's stack (a RangeError).
    ['deeply nested braces that make the typesetter throw', '{'.repeat(1999) + 'x' + '}'.repeat(1999)],
  ])('%s gives null', (_name, tex) => {
    expect(typesetMath(tex, false)).toBeNull();
  });

  test('errors are rendered, and nothing reaches a URL or raw markup', () => {
    expect(typesetMath('\\frac{', false)).toContain('katex-error');
    for (const tex of ['\\href{javascript:alert(1)}{x}', '\\url{https://a.com}', '\\htmlClass{x}{y}', '\\includegraphics{https://a.com/p.png}']) {
      const out = typesetMath(tex, false) ?? '';
      expect(out).not.toMatch(/<a |href=|<img|class="x"/);
    }
  });

  test('expansion and size limits hold', () => {
    const loop = '\\def\\a{\\a\\a}\\a';
    expect(typesetMath(loop, false)).toContain('katex-error');
    expect(typesetMath('\\rule{100em}{1em}', false)).toContain('border-right-width:50em');
  });

  test('cache: hits return the same markup, keyed by output kind and display flag', () => {
    const first = typesetMath('a+b', false);
    expect(typesetMath('a+b', false)).toBe(first);
    typesetMath('a+b', true);
    typesetMath('a+b', false, 'mathml');
    expect(mathCacheStats().entries).toBe(3);
  });

  test('cache: bounded by its byte budget as well as by entries', () => {
    const long = Array.from({ length: 150 }, (_, i) => `\\frac{x_{${i}}}{y^{${i}}}`).join('+');
    expect(long.length).toBeLessThanOrEqual(MAX_TEX_LENGTH);
    for (let i = 0; i < 40; i++) expect(typesetMath(`${long}+${i}`, true)).not.toBeNull();
    const stats = mathCacheStats();
    expect(stats.size).toBeLessThanOrEqual(MATH_CACHE_BUDGET);
    expect(stats.entries).toBeLessThan(40);
  });
});

describe('LruCache', () => {
  test('evicts the least recently used entry and honours the weight budget', () => {
    const cache = new LruCache<string, string>({ maxEntries: 2, maxWeight: 10, weigh: (v) => v.length });
    cache.set('a', '1');
    cache.set('b', '2');
    cache.get('a');
    cache.set('c', '3');
    expect([cache.has('a'), cache.has('b'), cache.has('c')]).toEqual([true, false, true]);
    cache.set('d', '123456789');
    expect([cache.has('a'), cache.has('c'), cache.has('d')]).toEqual([false, true, true]);
    cache.set('f', '1');
    expect([cache.has('c'), cache.has('d'), cache.has('f')]).toEqual([false, true, true]);
    cache.set('e', 'x'.repeat(11));
    expect(cache.has('e')).toBe(false);
    expect(cache.weight).toBe(10);
  });
});
