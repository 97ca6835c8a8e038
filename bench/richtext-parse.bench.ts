// parseMarkdown on adversarial notes. The baseline is the same input at a tenth of the size:
// a ratio near 10 means the parser stays linear; a quadratic one would show near 100.
import { test } from 'vitest';
import { noteSummary, parseInlineText, parseMarkdown } from '../web/layout/index';

const SIZE = 100_000;

function repeatTo(unit: string, size: number): string {
  return unit.repeat(Math.ceil(size / unit.length)).slice(0, size);
}

const cases: Array<[string, (size: number) => string]> = [
  ['unclosed "*a["', (n) => repeatTo('*a[', n)],
  ['unclosed "**a "', (n) => repeatTo('**a ', n)],
  ['unclosed "_a "', (n) => repeatTo(' _a', n)],
  ['unclosed "~~a "', (n) => repeatTo('~~a ', n)],
  ['unclosed backquotes', (n) => repeatTo('`a ``b ', n)],
  ['unclosed "$a "', (n) => repeatTo('$a ', n)],
  ['unclosed "$$a "', (n) => repeatTo('$$a ', n)],
  ['brackets "[a]("', (n) => repeatTo('[a](', n)],
  ['nested "[[[["', (n) => repeatTo('[', n)],
  ['broken addresses', (n) => repeatTo('http://[', n)],
  ['address ending in ")"', (n) => 'https://a.com/' + ')'.repeat(n - 14)],
  ['blank runs in a heading', (n) => '# a' + ' '.repeat(n - 8) + 'b\n*x*'],
  ['blank runs before breaks', (n) => repeatTo('*a*' + ' '.repeat(5000) + 'b\n', n)],
  ['one deep quote', (n) => repeatTo('>', n)],
  ['deep quote lines', (n) => repeatTo('> > > > > > > > > > > > > > > > > > > > a\n', n)],
  ['staircase list', (n) => Array.from({ length: Math.ceil(n / 40) }, (_, i) => ' '.repeat(i % 40) + '- a').join('\n')],
  ['display math openers', (n) => repeatTo('$$ a\n', n)],
  ['table-like lines', (n) => repeatTo('a|b|c\n', n)],
  ['wide header, empty rows', (n) => '|a'.repeat(n / 8) + '\n' + '|-'.repeat(n / 8) + '\n' + repeatTo('|\n', n / 2)],
  ['prose (reference)', (n) => repeatTo('Plain words of an ordinary note, 中文内容也在这里。\n', n)],
];

function time(fn: () => void): number {
  const runs = 5;
  let best = Number.POSITIVE_INFINITY;
  for (let r = 0; r < runs; r++) {
    const t0 = performance.now();
    fn();
    best = Math.min(best, performance.now() - t0);
  }
  return best;
}

test('parseMarkdown on 100 KB adversarial notes', () => {
  const rows: string[] = [];
  for (const [name, make] of cases) {
    const big = make(SIZE);
    const small = make(SIZE / 10);
    const tBig = time(() => parseMarkdown(big));
    const tSmall = time(() => parseMarkdown(small));
    const tInline = time(() => parseInlineText(big));
    const tSummary = time(() => noteSummary(big));
    rows.push(
      `${name.padEnd(22)} parseMarkdown ${tBig.toFixed(1).padStart(7)} ms  (10 KB ${tSmall.toFixed(2).padStart(6)} ms, ratio ${(tBig / Math.max(tSmall, 0.01)).toFixed(1).padStart(5)})` +
        `  parseInlineText ${tInline.toFixed(1).padStart(7)} ms  noteSummary ${tSummary.toFixed(1).padStart(7)} ms`,
    );
  }
  console.log(rows.join('\n'));
});
