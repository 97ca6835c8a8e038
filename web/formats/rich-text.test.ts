import { describe, expect, it } from 'vitest';
import { isAcceptableLink } from './accept-link';
import { flattenRichText } from './flatten-rich-text';
import { htmlToText } from './html-to-text';
import { parseXml } from './parse-xml';

function flatten(xml: string): string {
  const result = parseXml(xml);
  if (!result.ok) throw new Error(result.message);
  return flattenRichText(result.root);
}

describe('flattenRichText', () => {
  it.each([
    ['paragraphs become lines', '<html><body><p>one</p>\n  <p>two</p></body></html>', 'one\ntwo'],
    ['head, script and style are skipped', '<html><head><title>T</title></head><body><script>x()</script><style>p{}</style>b</body></html>', 'b'],
    ['br and blanks around it', '<r>a \u00a0\t b <br/> c</r>', 'a b\nc'],
    ['namespaced block elements', '<x:html xmlns:x="u"><x:body><x:li>a</x:li><x:li>b</x:li></x:body></x:html>', 'a\nb'],
    ['deep nesting without recursion', `${'<div>'.repeat(3000)}deep${'</div>'.repeat(3000)}`, 'deep'],
  ])('%s', (_name, xml, expected) => {
    expect(flatten(xml)).toBe(expected);
  });
});

describe('htmlToText', () => {
  it.each([
    ['blocks and br', '<html><head><style>p{}</style></head><body><p>a<br>b</p><div>c</div></body></html>', 'a\nb\nc'],
    ['entities', '&lt;x&gt; &amp; &quot;q&quot; &apos;s&apos;&nbsp;&#160;end &#x4e2d;&#0;', '<x> & "q" \'s\' end 中&#0;'],
    ['unclosed tags', '<html><p>one<br>two<p>three', 'one\ntwo\nthree'],
    ['a lone "<" is text', 'a < b and c', 'a < b and c'],
    ['an unclosed script drops the rest', 'keep<script>never', 'keep'],
    ['upper-case tags', '<P>A</P><SCRIPT>x</SCRIPT><BR>B', 'A\nB'],
  ])('%s', (_name, html, expected) => {
    expect(htmlToText(html)).toBe(expected);
  });

  it('reads 20 MB of unclosed "<" as text', () => {
    const note = '<a'.repeat(10_000_000);
    expect(htmlToText(note)).toBe(note);
  });
});

describe('isAcceptableLink', () => {
  it.each([
    ['https://example.org/a?b=1', true],
    ['http://例子.测试/路径', true],
    ['mailto:someone@example.org', true],
    ['ftp://example.org/file', false],
    ['https://', false],
    ['https://exa mple.org', false],
    ['https://example.org/\u007f', false],
    ['javascript:alert(1)', false],
  ])('%s → %s', (text, expected) => {
    expect(isAcceptableLink(text)).toBe(expected);
  });
});
