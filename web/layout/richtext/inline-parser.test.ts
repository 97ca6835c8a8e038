import { describe, expect, test } from 'vitest';
import { parseInline, parseInlineText } from './inline-parser';
import type { InlineNode } from './types';

const t = (value: string): InlineNode => ({ type: 'text', value });
const br: InlineNode = { type: 'break' };

describe('parseInlineText', () => {
  const cases: Array<[string, InlineNode[]]> = [
    ['', []],
    ['plain title', [t('plain title')]],
    ['one\r\ntwo\rthree', [t('one'), br, t('two'), br, t('three')]],
    ['a\n\nb', [t('a'), br, br, t('b')]],
    // Math
    ['price $5 and $6', [t('price $5 and $6')]],
    ['$x^2$', [{ type: 'math', value: 'x^2', display: false }]],
    ['$ x$', [t('$ x$')]],
    ['$x $', [t('$x $')]],
    ['$a$$b$', [t('$a$$b$')]],
    ['$a\nb$', [t('$a'), br, t('b$')]],
    ['$a\\$b$', [{ type: 'math', value: 'a\\$b', display: false }]],
    ['$$ \\sum x $$ end', [{ type: 'math', value: '\\sum x', display: true }, t(' end')]],
    ['$$  $$', [t('$$  $$')]],
    // Emphasis
    ['**bold *and em***', [{ type: 'strong', children: [t('bold '), { type: 'em', children: [t('and em')] }] }]],
    ['***both***', [{ type: 'strong', children: [{ type: 'em', children: [t('both')] }] }]],
    ['snake_case_name', [t('snake_case_name')]],
    ['_em_', [{ type: 'em', children: [t('em')] }]],
    ['_a_b', [t('_a_b')]],
    ['* not em*', [t('* not em*')]],
    ['*not em *', [t('*not em *')]],
    ['2 * 3 * 4', [t('2 * 3 * 4')]],
    ['~~gone~~', [{ type: 'del', children: [t('gone')] }]],
    ['~~ no~~', [t('~~ no~~')]],
    ['*a `*` b*', [{ type: 'em', children: [t('a '), { type: 'code', value: '*' }, t(' b')] }]],
    ['*a $*$ b*', [{ type: 'em', children: [t('a '), { type: 'math', value: '*', display: false }, t(' b')] }]],
    // Code spans
    ['`code`', [{ type: 'code', value: 'code' }]],
    ['`` a`b ``', [{ type: 'code', value: 'a`b' }]],
    ['`  `', [{ type: 'code', value: '  ' }]],
    ['``a`', [t('``a`')]],
    // Escapes and breaks
    ['\\*not\\*', [t('*not*')]],
    ['a\\qb', [t('a\\qb')]],
    ['a\\\nb', [t('a'), br, t('b')]],
    ['*a* trail  \nnext', [{ type: 'em', children: [t('a')] }, t(' trail'), br, t('next')]],
    ['*a* one \nnext', [{ type: 'em', children: [t('a')] }, t(' one '), br, t('next')]],
    ['plain  \nlines', [t('plain  '), br, t('lines')]],
    // Links and images
    ['[site](example.com/path)', [{ type: 'link', href: 'https://example.com/path', children: [t('site')] }]],
    ['[x](<https://a.com/b c>)', [t('x')]],
    ['[x](https://a.com/p "title")', [{ type: 'link', href: 'https://a.com/p', children: [t('x')] }]],
    ['[x](https://a.com/(p))', [{ type: 'link', href: 'https://a.com/(p)', children: [t('x')] }]],
    ['[run](javascript:alert(1))', [t('run')]],
    ['[**b**](vbscript:x)', [{ type: 'strong', children: [t('b')] }]],
    ['[a [b] c](https://a.com)', [{ type: 'link', href: 'https://a.com/', children: [t('a [b] c')] }]],
    ['[a](https://a.com\n)', [t('[a]('), { type: 'link', href: 'https://a.com/', children: [t('https://a.com')] }, br, t(')')]],
    ['[a]( )', [t('[a]( )')]],
    ['![pic](https://a.com/p.png)', [{ type: 'image', src: 'https://a.com/p.png', alt: 'pic' }]],
    ['![pic](data:image/png;base64,AAAA)', [t('pic')]],
    ['![](javascript:x)', []],
    ['[[inner](https://b.com)](https://a.com)', [{ type: 'link', href: 'https://a.com/', children: [t('[inner](https://b.com)')] }]],
    // Bare addresses
    ['see https://example.com/a).', [t('see '), { type: 'link', href: 'https://example.com/a', children: [t('https://example.com/a')] }, t(').')]],
    ['(https://example.com/a_(b))', [t('('), { type: 'link', href: 'https://example.com/a_(b)', children: [t('https://example.com/a_(b)')] }, t(')')]],
    ['访问https://a.com/路径，然后', [t('访问'), { type: 'link', href: 'https://a.com/%E8%B7%AF%E5%BE%84', children: [t('https://a.com/路径')] }, t('，然后')]],
    ['xhttps://a.com', [t('xhttps://a.com')]],
    ['HTTP://A.COM?', [{ type: 'link', href: 'http://a.com/', children: [t('HTTP://A.COM')] }, t('?')]],
  ];
  test.each(cases)('%j', (input, expected) => {
    expect(parseInlineText(input)).toEqual(expected);
  });

  test('stops interpreting at nesting depth 8: deeper markup stays literal', () => {
    // Ten nested levels whose markers cannot close one another: link, strong+em, strong, em,
    // del, strong+em, em, strong, and inside that a code span that stays literal.
    const source = '[***x **x *x ~~x ___x _x __x `z` x__ x_ x___ x~~ x* x** x***](https://a.com)';
    const nodes = parseInlineText(source);
    let depth = 0;
    let level: InlineNode[] = nodes;
    for (;;) {
      const container = level.find((n) => 'children' in n);
      if (container === undefined || !('children' in container)) break;
      depth++;
      level = container.children;
    }
    expect(depth).toBe(10);
    expect(level).toEqual([t('x `z` x')]);
  });

  test('long runs of unclosed markers parse without error', () => {
    expect(parseInlineText('https://a.com/' + ')'.repeat(50_000))[1]).toEqual(t(')'.repeat(50_000)));
    for (const unit of ['*a[', '**a ', '`a ``b ', '$a ', '[[', '(', 'http://[', '~~a ']) {
      const text = unit.repeat(20_000);
      const nodes = parseInlineText(text);
      expect(nodes.length).toBeGreaterThan(0);
    }
    expect(parseInlineText('[['.repeat(1000))).toEqual([t('[['.repeat(1000))]);
  });
});

describe('remembered failed searches', () => {
  // The parser remembers where a search for a closer already failed. On every input that must give
  // exactly what plain searching from scratch gives; random marker soup checks that it does.
  test('give the same parse as searching afresh each time', () => {
    const alphabet = ['*', '*', '_', '_', '~', '`', '`', '$', '$', '[', ']', '(', ')', '\\', 'a', 'b', ' ', ' ', '\n', '!', 'https://x.y', '1'];
    let seed = 0x2545f491;
    const random = (n: number): number => {
      seed ^= seed << 13;
      seed ^= seed >>> 17;
      seed ^= seed << 5;
      return (seed >>> 0) % n;
    };
    for (let round = 0; round < 4000; round++) {
      let text = '';
      const length = 1 + random(48);
      for (let k = 0; k < length; k++) text += alphabet[random(alphabet.length)];
      expect(parseInline(text, 0, false), JSON.stringify(text)).toEqual(parseInline(text, 0, false, false));
    }
  });
});
