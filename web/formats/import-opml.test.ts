import { describe, expect, it } from 'vitest';
import { validateDocument } from '../model';
import type { Document, Node } from '../model';
import { countingIds, fixedClock, nodeTitled, utf8Source } from '../test-fixtures/import-sources';
import { registryFile } from '../test-fixtures/registry-files';
import { importOpml } from './import-opml';


function opml(body: string, head = '<head><title>Feeds</title></head>'): string {
  return `<?xml version="1.0"?><opml version="2.0">${head}<body>${body}</body></opml>`;
}

function imported(text: string, fileName = 'feeds.opml'): Document {
  const result = importOpml(utf8Source(text), { fileName, ids: countingIds(), now: fixedClock });
  if (!result.ok) throw new Error(JSON.stringify(result.report.issues));
  return result.document;
}

describe('importOpml on feed lists written by other programs', () => {
  const top100 = registryFile('opmlparser', '0.8.0', 'test/opml/top100.opml');
  it.skipIf(!top100)('imports a 100-feed list with its site and feed addresses as links', () => {
    const result = importOpml(utf8Source(top100!), { fileName: 'top100.opml' });
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    const sheet = result.document.sheets[0]!;
    expect(result.document.title).toBe('Top 100 Feeds');
    expect(sheet.nodes[0]!.children).toHaveLength(100);
    const crunch = nodeTitled(result.document, 'TechCrunch');
    expect(crunch.links).toEqual([{ href: 'http://feeds.feedburner.com/Techcrunch' }, { href: 'http://www.techcrunch.com' }]);
    expect(result.report).toMatchObject({ sourceFormat: 'opml', detectedVersion: '2.0', counts: { sheets: 1, nodes: 101, assets: 0 } });
    expect(result.report.issues.map((entry) => entry.code)).toEqual(['opml-synthetic-root']);
    expect(validateDocument(result.document).ok).toBe(true);
  });

  const categories = registryFile('opmlparser', '0.8.0', 'test/opml/categories.opml');
  it.skipIf(!categories)('keeps unmapped attributes of a Latin-1 outline and names them', () => {
    const text = new TextDecoder('iso-8859-1').decode(categories!);
    const result = importOpml(
      { byteLength: categories!.length, decoded: { ok: true, text, encoding: 'iso-8859-1', fallback: true } },
      { fileName: 'categories.opml' },
    );
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    const item = result.document.sheets[0]!.nodes[1]!;
    expect(Object.keys(item.extensions!['org.nodera.import.opml']!)).toEqual(['category', 'created']);
    expect(result.report.issues.map((entry) => [entry.code, entry.message])).toEqual([
      ['encoding-fallback', '已按 iso-8859-1 兼容编码读取原文件；请核对特殊字符'],
      ['opml-attr-extension', '未映射属性保留到扩展：category, created'],
      ['opml-synthetic-root', '已保留文档根容器，使导入后的图页保持单一根节点'],
    ]);
  });
});

describe('importOpml maps outlines', () => {
  it('puts a single top-level outline under a root titled from head/title', () => {
    const document = imported(opml('<outline text="Only"><outline TEXT=" a\tb\n" _note="n1"/><outline/></outline>'));
    const [root, only, child, untitled] = document.sheets[0]!.nodes as [Node, Node, Node, Node];
    expect([document.title, root.title, only.title, child.title, untitled.title]).toEqual(['Feeds', 'Feeds', 'Only', 'a b', '(无标题)']);
    expect(root.children).toEqual([only.id]);
    expect(child.note).toEqual({ format: 'plain', text: 'n1' });
    expect(document.extensions).toEqual({ 'org.nodera.import.opml': { version: '2.0', sourceFileName: 'feeds.opml' } });
  });

  it('accepts secure links, keeps refused ones in the extension and reports them', () => {
    const result = importOpml(
      utf8Source(opml('<outline text="x" url="ftp://example.org/f" htmlUrl=" https://example.org " xmlUrl="" isComment="true" type="link"/>')),
      { ids: countingIds() },
    );
    if (!result.ok) throw new Error('failed');
    const node = result.document.sheets[0]!.nodes[1]!;
    expect(node.links).toEqual([{ href: 'https://example.org' }]);
    expect(node.extensions).toEqual({ 'org.nodera.import.opml': { url: 'ftp://example.org/f' } });
    expect(result.report.issues[0]).toEqual({
      severity: 'content',
      code: 'opml-link-unmapped',
      message: '未支持的 OPML 链接协议或格式已保留到扩展（url）；原件已保留',
      action: 'review',
      recoverable: true,
      sourcePath: '/body/outline[0]/@url',
      targetNodeId: node.id,
    });
  });

  it('titles the root from the file name, then "OPML", and says several outlines were gathered', () => {
    expect(imported(opml('<outline text="a"/><outline text="b"/>', ''), 'dir/My List.opml').title).toBe('My List');
    const result = importOpml(utf8Source(opml('<outline text="a"/><outline text="b"/>', '<head><title> </title></head>')), {});
    expect(result.ok && result.document.title).toBe('OPML');
    expect(result.report.issues.at(-1)?.message).toBe('多个顶层 outline 已置于新增文档根下');
  });

  it('counts source paths over outline siblings only', () => {
    const result = importOpml(utf8Source(opml('<outline text="a"/><x/><outline text="b"><y/><outline text="c" k="v"/></outline>')), {});
    expect(result.report.issues[0]?.sourcePath).toBe('/body/outline[1]/outline[0]');
  });

  it.each([
    ['a reader failure', '<opml><body>', 'opml-xml-invalid', 'XML 标签未闭合'],
    ['another root', '<rss/>', 'opml-root-missing', '根元素为 rss，期望 opml'],
    ['no body', '<opml><head/></opml>', 'opml-body-missing', '缺少 body'],
    ['an empty body', '<opml><body><x/></body></opml>', 'opml-empty', 'body 中没有 outline'],
    ['a doctype', '<!DOCTYPE opml><opml/>', 'opml-xml-invalid', '拒绝含 DTD 或 ENTITY 的 XML（禁用外部实体）'],
  ])('refuses %s', (_name, text, code, message) => {
    const result = importOpml(utf8Source(text), {});
    expect(result).toMatchObject({ ok: false, code, report: { counts: { sheets: 0, nodes: 0, assets: 0 } } });
    expect(result.report.issues).toEqual([{ severity: 'blocking', code, message, action: 'abort', recoverable: false }]);
  });

  it('refuses an undecodable file, a file above the size limit, and limits while mapping', () => {
    expect(importOpml({ byteLength: 3, decoded: { ok: false, message: '文件不是有效的文本编码，无法导入' } }, {})).toMatchObject({
      code: 'opml-encoding-invalid',
    });
    expect(importOpml(utf8Source(opml('<outline/>')), { limits: { maxSourceBytes: 10 } }).report.issues[0]?.message).toMatch(
      /^源文件 \d+ 字节超过上限 10$/,
    );
    const deep = opml(`${'<outline text="d">'.repeat(256)}${'</outline>'.repeat(256)}`);
    expect(importOpml(utf8Source(deep), {}).report.issues[0]).toMatchObject({ code: 'too-deep', message: 'outline 深度超过上限 256' });
    expect(importOpml(utf8Source(opml('<outline/>'.repeat(3))), { limits: { maxNodes: 3 } }).report.issues[0]).toMatchObject({
      code: 'too-many-nodes',
      message: '节点数超过上限 3',
    });
  });
});
