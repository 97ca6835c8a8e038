import { describe, expect, test } from 'vitest';
import { sanitizeUrl } from './sanitize-url';
import type { UrlKind } from './types';

describe('sanitizeUrl', () => {
  const cases: Array<[string, UrlKind, string | null]> = [
    ['https://example.com/a?b=1#c', 'link', 'https://example.com/a?b=1#c'],
    ['  <HTTP://Example.COM/x>  ', 'link', 'http://example.com/x'],
    ['mailto:Someone@Example.com', 'link', 'mailto:Someone@Example.com'],
    ['example.com/path?q=1', 'link', 'https://example.com/path?q=1'],
    ['sub.example-site.org', 'link', 'https://sub.example-site.org/'],
    ['localhost', 'link', null], // a single label is not a bare host
    ['/relative/path', 'link', null],
    ['./file.md', 'link', null],
    ['#anchor', 'link', null],
    ['//example.com/x', 'link', null],
    ['javascript:alert(1)', 'link', null],
    ['JaVaScRiPt:alert(1)', 'link', null],
    ['data:text/html,<b>x</b>', 'link', null],
    ['vbscript:x', 'link', null],
    ['ftp://example.com/file', 'link', null],
    ['https://exa mple.com', 'link', null],
    ['https://example.com/\u0000', 'link', null],
    ['https://example.com/\u007f', 'link', null],
    ['', 'link', null],
    ['<>', 'link', null],
    ['https://[bad', 'link', null],
    ['https://example.com/p.png', 'image', 'https://example.com/p.png'],
    ['data:image/png;base64,AAAA', 'image', null],
    ['example.com/p.png', 'image', null],
    ['mailto:a@b.c', 'image', null],
  ];
  test.each(cases)('%j as %s → %j', (input, kind, expected) => {
    expect(sanitizeUrl(input, kind)).toBe(expected);
  });
});
