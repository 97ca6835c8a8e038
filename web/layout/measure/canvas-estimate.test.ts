import { describe, expect, test } from 'vitest';
import { estimateTopicSize, type EstimateOptions } from './canvas-estimate';

describe('estimateTopicSize', () => {
  const cases: Array<[string, string, EstimateOptions | undefined, { width: number; height: number }]> = [
    ['bare estimate, short', 'abc', undefined, { width: 120, height: 40 }],
    ['bare estimate counts UTF-16 units', 'x'.repeat(10) + '😀', undefined, { width: 12 + 14 * 12, height: 40 }],
    // 20 wide characters at the root: 440 of text wraps at 284 into two lines.
    ['root of 20 Chinese characters', '中'.repeat(20), { level: 0 }, { width: 320, height: 107 }],
    ['empty level-2 title measures the placeholder', '', { level: 2 }, { width: 112, height: 47 }],
    ['level 1 with an 11-character note', 'abc', { level: 1, note: 'hello world' }, { width: 148, height: 71 }],
    ['blank note adds nothing', 'abc', { level: 1, note: '  ' }, { width: 128, height: 50 }],
    ['note and attachments: two meta lines', 'abc', { level: 1, note: 'n', attachments: 'a.pdf' }, { width: 128, height: 50 + 42 }],
    ['meta width is capped at the level maximum', 'a', { level: 3, attachments: '附'.repeat(40) }, { width: 280, height: 47 + 21 }],
    // ten narrow characters at 15: exactly 93 + 36 = 129, not 130
    ['exact sums are not rounded up', 'abcdefghij', { level: 2 }, { width: 129, height: 47 }],
    ['a surrogate pair is one wide character', '😀', { level: 2 }, { width: 112, height: 47 }],
    ['line breaks start new lines', 'a\nb\nc', { level: 2 }, { width: 112, height: Math.ceil(3.5 * 15 * 1.5 + 24) }],
    ['a character that does not fit starts the next line', 'W'.repeat(24), { level: 1 }, { width: 280, height: Math.ceil(2.5 * 17 * 1.5 + 24) }],
  ];
  test.each(cases)('%s', (_name, title, options, expected) => {
    expect(estimateTopicSize(title, options)).toEqual(expected);
  });
});
