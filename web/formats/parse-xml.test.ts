import { describe, expect, it } from 'vitest';
import { parseXml } from './parse-xml';
import type { XmlElement } from './parse-xml';

function root(text: string): XmlElement {
  const result = parseXml(text);
  if (!result.ok) throw new Error(result.message);
  return result.root;
}

const billionLaughs = [
  '<?xml version="1.0"?>',
  '<!DOCTYPE lolz [',
  ' <!ENTITY lol "lol">',
  ...Array.from({ length: 9 }, (_, i) => ` <!ENTITY lol${i + 1} "${`&lol${i === 0 ? '' : i};`.repeat(10)}">`),
  ']>',
  '<lolz>&lol9;</lolz>',
].join('\n');

describe('parseXml refuses hostile and malformed input with its message', () => {
  const deep = '<a>'.repeat(100_000) + '</a>'.repeat(100_000);
  it.each([
    ['billion laughs', billionLaughs, '拒绝含 DTD 或 ENTITY 的 XML（禁用外部实体）'],
    ['external entity', '<!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/passwd">]><r>&x;</r>', '拒绝含 DTD 或 ENTITY 的 XML（禁用外部实体）'],
    ['doctype in lower case', '<!doctype html><html/>', '拒绝含 DTD 或 ENTITY 的 XML（禁用外部实体）'],
    ['bare entity declaration', '<r><!EnTiTy x "y"></r>', '拒绝含 DTD 或 ENTITY 的 XML（禁用外部实体）'],
    ['other declaration', '<r><!ELEMENT r ANY></r>', '不支持的标记'],
    ['100,000 nested elements', deep, 'XML 嵌套过深，无法安全解析'],
    ['&#0;', '<r>&#0;</r>', '无效 XML 字符实体'],
    ['&#xD800;', '<r>&#xD800;</r>', '无效 XML 字符实体'],
    ['eight decimal digits', '<r>&#10000065;</r>', '无效 XML 字符实体'],
    ['bare ampersand', '<r>a & b</r>', '无效 XML 字符实体'],
    ['unterminated comment', '<r><!-- open</r>', 'XML 注释未闭合'],
    ['unterminated CDATA', '<r><![CDATA[ open</r>', 'CDATA 未闭合'],
    ['CDATA outside the root', '<![CDATA[x]]><r/>', '根元素之外存在 CDATA'],
    ['unterminated processing instruction', '<?xml version="1.0"', 'XML 处理指令未闭合'],
    ['unquoted attribute', '<r a=1/>', '属性解析失败：r'],
    ['repeated attribute', '<r a="1" a="2"/>', '属性解析失败：r'],
    ['attribute without =', '<r a "1"/>', '属性解析失败：r'],
    ['unterminated attribute value', '<r a="1/>', '属性解析失败：r'],
    ['"<" inside an attribute value', '<r a="x<y"/>', '属性解析失败：r'],
    ['attribute entity longer than 32 characters', `<r a="&${'x'.repeat(40)};"/>`, '属性解析失败：r'],
    ['invalid reference in an attribute', '<r a="&#0;"/>', '属性解析失败：r'],
    ['start tag without a name', '<r>< x/></r>', '缺少元素名'],
    ['start tag not closed', '<r a="1"', '开始标签未闭合'],
    ['closing tag with attributes', '<r></r x="1">', '闭合标签格式错误'],
    ['mismatched closing tag', '<a><b></a></b>', '标签不匹配：期望 b 实际 a'],
    ['closing tag with nothing open', '</a>', '标签不匹配：期望 ? 实际 a'],
    ['two roots', '<a/><b/>', 'XML 必须只有一个根元素'],
    ['text after the root', '<a/>tail', '根元素之外存在文本'],
    ['unclosed element', '<a><b></b>', 'XML 标签未闭合'],
    ['no element', '<?xml version="1.0"?>\n<!-- only -->', '没有根元素'],
  ])('%s', (_name, text, message) => {
    expect(parseXml(text)).toEqual({ ok: false, message });
  });
});

describe('parseXml reads well-formed XML into elements', () => {
  it('keeps names, attributes, text pieces and order', () => {
    const tree = root(
      '\ufeff<?xml version="1.0"?>\r\n<!-- lead --><x:map v=\'1\' a = "&lt;&amp;&quot;&#65;&#x4e2d;">one<node TEXT="t"/>\r\ntwo<![CDATA[<raw>&amp;]]></x:map>',
    );
    expect(tree.name).toBe('x:map');
    expect({ ...tree.attrs }).toEqual({ v: '1', a: '<&"A中' });
    expect(tree.children.map((child) => child.name)).toEqual(['node']);
    expect(tree.content).toEqual(['one', tree.children[0], '\ntwo', '<raw>&amp;']);
    expect(tree.text).toBe('one\ntwo<raw>&amp;');
  });

  it.each([
    ['&nbsp; is a no-break space', '<r>a&nbsp;b</r>', 'a\u00a0b'],
    ['typographic entities', '<r>&ldquo;&hellip;&rdquo;&mdash;&copy;&trade;</r>', '\u201c\u2026\u201d\u2014\u00a9\u2122'],
    ['unknown entities stay as written', '<r>&unknown; &x.y;</r>', '&unknown; &x.y;'],
    ['leading zeros do not count', '<r>&#0000000065;&#x0000041;</r>', 'AA'],
    ['supplementary characters', '<r>&#x1F600;</r>', '\u{1F600}'],
    ['lone CR becomes LF', '<r>a\rb</r>', 'a\nb'],
  ])('%s', (_name, text, expected) => {
    expect(root(text).text).toBe(expected);
  });

  it('reads attribute references up to 32 characters long', () => {
    expect(root(`<r a="&${'x'.repeat(30)};"/>`).attrs.a).toBe(`&${'x'.repeat(30)};`);
    expect(parseXml(`<r a="&${'x'.repeat(31)};"/>`)).toEqual({ ok: false, message: '属性解析失败：r' });
  });

  it('takes non-ASCII letters in names and 4,096 open elements', () => {
    expect(root('<节点 属性="值"/>').attrs['属性']).toBe('值');
    const deepest = '<a>'.repeat(4096) + '</a>'.repeat(4096);
    expect(parseXml(deepest).ok).toBe(true);
    expect(parseXml('<a>' + deepest + '</a>')).toEqual({ ok: false, message: 'XML 嵌套过深，无法安全解析' });
  });
});
