import { describe, expect, test } from 'vitest';
import { containsMath, noteSummary, titlePlainText } from './plain-text';

describe('titlePlainText', () => {
  test.each([
    ['', ''],
    ['  plain   title  ', '  plain   title  '],
    ['**Bold** and *em* ~~gone~~', 'Bold and em gone'],
    ['[label](https://a.com) `code` $x^2$', 'label code x^2'],
    ['![alt](https://a.com/p.png)![](https://a.com/q.png)end', 'alt end'],
    ['*a*\n  second   line', 'a second line'],
    ['[x](javascript:alert(1))', 'x'],
  ])('%j → %j', (input, expected) => {
    expect(titlePlainText(input)).toBe(expected);
  });
});

describe('noteSummary', () => {
  test.each([
    ['blank', '  \n ', ''],
    ['only code', '```js\nlet a = 1;\n```', '代码片段'],
    ['code is dropped, text kept', '```\nx\n```\nAfter **code**', 'After code'],
    ['headings, lists, sub-lists', '# Plan\n- [x] one\n  - two\n1. three', 'Plan one two three'],
    ['quotes and math', '> quoted\n>> deeper\n\n$$\na  +\n  b\n$$', 'quoted deeper a + b'],
    ['table cells in order', '| h1 | |\n|--|--|\n| c1 | c2 |', 'h1 c1 c2'],
    ['plain text', 'just   some\ntext', 'just some text'],
  ])('%s', (_name, input, expected) => {
    expect(noteSummary(input)).toBe(expected);
  });

  test('a pathological note still gives a summary', () => {
    const note = '>'.repeat(20_000) + ' deep\n' + '*a['.repeat(30_000);
    expect(noteSummary(note).startsWith('>'.repeat(100))).toBe(true);
  });
});

describe('containsMath', () => {
  test.each([
    ['no dollar at all', 'plain *text*', false],
    ['money', 'price $5 and $6', false],
    ['inline', 'see $x^2$', true],
    ['inside emphasis and a link', '**[a $b$](https://a.com)**', true],
    ['in a table cell', '|a|b|\n|-|-|\n|$x$|y|', true],
    ['in a nested list', '- a\n  - $x$', true],
    ['in a quote', '> $$x$$', true],
    ['math fence without dollars', '```tex\nx\n```', true],
    ['inside code is not math', '`$x$`', false],
    ['code fence is not math', '```js\n$x$\n```', false],
  ])('%s', (_name, input, expected) => {
    expect(containsMath(input)).toBe(expected);
  });
});
