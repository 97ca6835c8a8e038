import { unzipSync, zipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { validateDocument } from '../model';
import type { Document, Node } from '../model';
import { countingIds, nodeTitled } from '../test-fixtures/import-sources';
import { registryFile } from '../test-fixtures/registry-files';
import type { ImporterResult } from './import-report';
import { importXmind } from './import-xmind';
import { xmindSource } from './importer-readers';
import { IMPORT_LIMITS } from './import-limits';

const zipSource = (bytes: Uint8Array) => xmindSource(bytes, IMPORT_LIMITS);

const encoder = new TextEncoder();

function workbook(files: Record<string, string | Uint8Array>): Uint8Array {
  return zipSync(Object.fromEntries(Object.entries(files).map(([name, data]) => [name, typeof data === 'string' ? encoder.encode(data) : data])));
}

function run(files: Record<string, string | Uint8Array>): ImporterResult {
  return importXmind(zipSource(workbook(files)), { ids: countingIds(), fileName: 'map.xmind' });
}

function ok(result: ImporterResult): { document: Document; entries: [string, string | undefined][] } {
  if (!result.ok) throw new Error(JSON.stringify(result.report.issues));
  return { document: result.document, entries: result.report.issues.map((entry) => [entry.code, entry.sourcePath]) };
}

function titles(document: Document, sheet = 0): string[] {
  return document.sheets[sheet]!.nodes.map((node) => node.title);
}

function topic(title: string, more: Record<string, unknown> = {}): Record<string, unknown> {
  return { id: title, title, ...more };
}

function jsonBook(...rootTopics: Record<string, unknown>[]): string {
  return JSON.stringify(rootTopics.map((rootTopic, index) => ({ id: `s${index}`, title: `S${index}`, rootTopic })));
}

function children(...attached: Record<string, unknown>[]): { children: { attached: Record<string, unknown>[] } } {
  return { children: { attached } };
}

const realBook = registryFile('xmindparser', '1.0.2', 'test/tmp/test.xmind');

describe('importXmind on workbooks written by other programs', () => {
  it.skipIf(!realBook)('reads a workbook holding both variants from content.json only', () => {
    const result = importXmind(zipSource(realBook!), { fileName: 'test.xmind' });
    const { document } = ok(result);
    expect(result.report.detectedVersion).toBe('zen-content.json');
    expect(document.title).toBe('中心主题');
    expect(document.sheets).toHaveLength(1);
    expect(document.sheets[0]!.nodes).toHaveLength(9);
    expect(result.report.issues.map((entry) => entry.code)).toEqual(['xmind-layout-rebuild']);
    expect(validateDocument(document).ok).toBe(true);
  });

  it.skipIf(!realBook)('reads the classic content.xml of that workbook on its own', () => {
    const classic = unzipSync(realBook!)['content.xml']!;
    const result = importXmind(zipSource(workbook({ 'content.xml': classic })), {});
    const { document } = ok(result);
    expect(result.report.detectedVersion).toBe('classic-content.xml');
    expect(document.title).toBe('Warning 警告 Attention Warnung 경고');
    expect(document.sheets[0]!.extensions?.['org.nodera.layout']).toEqual({ structure: 'logic', direction: 'right' });
    expect(titles(document)).toContain('该文件无法正常打开，请勿修改并保存，否则文件内容将会永久性丢失！');
  });
});

describe('importXmind opens the archive safely', () => {
  it.each([
    ['an encryption entry', { 'META-INF/Encryption.XML': '<x/>', 'content.json': '[]' }, 'xmind-encrypted'],
    ['an encrypted stream', { 'data/EncryptedStream': 'x', 'content.json': '[]' }, 'xmind-encrypted'],
    [
      'a manifest.xml declaring encryption data',
      { 'content.xml': '<xmap-content/>', 'META-INF/manifest.xml': '<manifest><file-entry><m:encryption-data/></file-entry></manifest>' },
      'xmind-encrypted',
    ],
    ['a manifest.json with a password hint', { 'content.json': '[]', 'manifest.json': '{"password-hint":"x"}' }, 'xmind-encrypted'],
    [
      'a manifest.json with an encrypted file entry',
      { 'content.json': '[]', 'manifest.json': '\ufeff{"file-entries":{"content.json":{"encryption-data":{}}}}' },
      'xmind-encrypted',
    ],
    ['no content', { 'manifest.json': '{}' }, 'xmind-content-missing'],
    ['content.json not UTF-8', { 'content.json': new Uint8Array([0x5b, 0xff, 0x5d]) }, 'xmind-json-invalid'],
    ['an empty sheet list', { 'content.json': '{"sheets":[]}' }, 'xmind-zen-empty'],
    ['a sheet without root topic', { 'content.json': '[{"title":"x"}]' }, 'xmind-zen-invalid'],
    ['a topic title that is not text', { 'content.json': jsonBook({ title: 3 }) }, 'xmind-zen-invalid'],
    ['attached topics that are not a list', { 'content.json': jsonBook({ children: { attached: {} } }) }, 'xmind-zen-invalid'],
    ['a classic file without sheet or topic', { 'content.xml': '<xmap-content/>' }, 'xmind-classic-empty'],
    ['a classic sheet without topic', { 'content.xml': '<xmap-content><sheet/></xmap-content>' }, 'xmind-classic-empty'],
    ['classic XML with a DTD', { 'content.xml': '<!DOCTYPE x><xmap-content/>' }, 'xmind-xml-invalid'],
  ])('refuses %s', (_name, files, code) => {
    const result = run(files);
    expect(result).toMatchObject({ ok: false, code });
    expect(result.report.counts).toEqual({ sheets: 0, nodes: 0, assets: 0 });
  });

  it('refuses a failed listing or extraction with the reader\'s own code, and an encryption failure as encrypted', () => {
    const source = zipSource(workbook({ 'content.json': '[]' }));
    const failure = { ok: false as const, code: 'archive-corrupt' as const, message: '压缩归档损坏或格式不被支持' };
    expect(importXmind({ ...source, list: () => failure }, {})).toMatchObject({ code: 'archive-corrupt' });
    expect(importXmind({ ...source, extract: () => ({ ...failure, code: 'archive-encrypted' as const }) }, {}).report.issues[0]).toMatchObject({
      code: 'xmind-encrypted',
      message: '加密 Xmind 工作簿不在承诺矩阵中，拒绝导入（不得 silently 成功）',
    });
    expect(importXmind({ ...source, list: () => ({ ok: true, names: ['content.json'], encrypted: true }) }, {})).toMatchObject({ code: 'xmind-encrypted' });
  });

  it('refuses 100,000 nested arrays and unpaired surrogates in content.json', () => {
    const deep = run({ 'content.json': '['.repeat(100_000) + ']'.repeat(100_000) });
    expect(deep.report.issues).toEqual([
      { severity: 'blocking', code: 'xmind-json-invalid', message: 'JSON 嵌套过深，无法安全解析', action: 'abort', recoverable: false, sourcePath: 'content.json' },
    ]);
    const lone = run({ 'content.json': jsonBook(topic('a', { notes: { plain: '\\ud800' } })).replace('\\\\ud800', '\\ud800') });
    expect(lone).toMatchObject({ ok: false, code: 'xmind-json-invalid' });
    expect(lone.report.issues[0]).toMatchObject({ code: 'xmind-zen-invalid', sourcePath: 'content.json/0/rootTopic/notes/plain' });
    expect(run({ 'content.json': '[{"rootTopic":{},"rootTopic":{}}]' }).report.issues[0]).toMatchObject({
      message: '对象含重复键 "rootTopic"',
      sourcePath: 'content.json/0/rootTopic',
    });
  });

  it('stops at the topic limits over the whole workbook', () => {
    const two = jsonBook(topic('a', children(topic('b'))), topic('c'));
    const result = importXmind(zipSource(workbook({ 'content.json': two })), { limits: { maxNodes: 2 } });
    expect(result.report.issues[0]).toMatchObject({ code: 'too-many-nodes', message: '超过导入限额', sourcePath: 'content.json/1/rootTopic' });
    const chain = { title: 'x' } as Record<string, unknown>;
    let cursor = chain;
    for (let depth = 1; depth < 260; depth += 1) {
      const next = { title: 'x' };
      cursor.children = { attached: [next] };
      cursor = next;
    }
    expect(run({ 'content.json': jsonBook(chain) })).toMatchObject({ ok: false, code: 'too-deep' });
  });
});

describe('importXmind maps JSON-variant sheets', () => {
  it('names untitled sheets by position, maps structures, notes, markers, labels and links', () => {
    const sheets = [
      {
        rootTopic: topic('root', {
          structureClass: 'org.xmind.ui.map.unbalanced',
          ...children(
            topic('left', { structureClass: ' org.xmind.ui.logic.left ', href: 'https://example.org', hyperlink: 'xmind:#abc' }),
            topic('plain', { notes: { plain: { content: ' p ' }, realHTML: { content: '<p>x</p>' } } }),
            topic('ops', { notes: { ops: { ops: [{ insert: 'a' }, { insert: 'b\n' }] } }, markers: [{ markerId: 'priority-1' }], labels: ['L'] }),
            topic('html', { notes: { realHTML: { content: '<div>one<br>two &amp; <b>three</b></div>' } } }),
          ),
        }),
      },
      { rootTopic: { title: '  ' }, relationships: 'odd' },
    ];
    const { document, entries } = ok(run({ 'content.json': JSON.stringify({ sheets }) }));
    expect(document.sheets.map((sheet) => sheet.title)).toEqual(['Sheet 1', 'Sheet 2']);
    expect(document.sheets[0]!.layout).toEqual({ type: 'mindmap', direction: 'both' });
    expect(document.sheets[1]!.layout).toEqual({ type: 'mindmap', direction: 'right' });
    expect(nodeTitled(document, 'left')).toMatchObject({
      links: [{ href: 'https://example.org' }],
      extensions: { 'org.nodera.layout': { structure: 'logic', direction: 'left' } },
    });
    expect(nodeTitled(document, 'plain').note).toEqual({ format: 'plain', text: 'p' });
    expect(nodeTitled(document, 'ops')).toMatchObject({
      note: { text: 'ab' },
      extensions: { 'org.nodera.import.xmind': { markers: [{ markerId: 'priority-1' }], labels: ['L'] } },
    });
    expect(nodeTitled(document, 'html').note?.text).toBe('one\ntwo & three');
    expect(entries).toEqual([
      ['xmind-link-unmapped', 'content.json/sheets/0/rootTopic/children/attached/0/hyperlink'],
      ['xmind-note-unmapped', 'content.json/sheets/0/rootTopic/children/attached/1/notes/realHTML'],
      ['xmind-note-unmapped', 'content.json/sheets/0/rootTopic/children/attached/2/notes/ops'],
      ['xmind-marker-extension', 'content.json/sheets/0/rootTopic/children/attached/2'],
      ['xmind-label-extension', 'content.json/sheets/0/rootTopic/children/attached/2'],
      ['xmind-note-unmapped', 'content.json/sheets/0/rootTopic/children/attached/3/notes/realHTML'],
      ['xmind-relationship-unmapped', 'content.json/sheets/1/relationships'],
      ['xmind-layout-rebuild', undefined],
    ]);
    expect(document.title).toBe('root');
  });

  it('maps boundaries and summaries over the attached children and reports invalid ones', () => {
    const root = topic('root', {
      children: {
        attached: [topic('a'), topic('b'), topic('c')],
        summary: [topic('S1', { children: { attached: [topic('deep')] } }), topic('S2'), { title: 'no id' }],
        callout: [topic('co')],
      },
      boundaries: [
        { range: '( 2 , 0 )', title: ' B ', style: { properties: { 'shape-class': 'org.xmind.boundaryShape.dash', strokeColor: '#ABCDEF' } } },
        { range: '(0,3)' },
      ],
      summaries: [{ range: '(0,1)', topicId: 'S1' }, { range: '(1,1)', topicId: 'missing' }],
    });
    const { document, entries } = ok(run({ 'content.json': jsonBook(root) }));
    const ids = Object.fromEntries(document.sheets[0]!.nodes.map((node) => [node.title, node.id]));
    expect(document.sheets[0]!.extensions?.['org.nodera.groups']).toEqual({
      boundaries: [{ id: 'bnd-1', parentId: ids.root, startNodeId: ids.a, endNodeId: ids.c, shape: 'dashed', color: '#ABCDEF', title: 'B' }],
      summaries: [{ id: 'sum-1', parentId: ids.root, startNodeId: ids.a, endNodeId: ids.b, title: 'S1' }],
    });
    expect(titles(document)).toEqual(['root', 'a', 'b', 'c']);
    const P = 'content.json/0/rootTopic';
    expect(entries).toEqual([
      ['xmind-boundary-unmapped', `${P}/boundaries/1`],
      ['xmind-summary-unmapped', `${P}/children/summary/0/children`],
      ['xmind-summary-unmapped', `${P}/summaries/1`],
      ['xmind-summary-unmapped', `${P}/children/summary/1`],
      ['xmind-summary-unmapped', `${P}/children/summary/2`],
      ['xmind-child-kind-unmapped', `${P}/children/callout/0`],
      ['xmind-layout-rebuild', undefined],
    ]);
    expect(validateDocument(document).ok).toBe(true);
  });

  it('imports detached topics as children and keeps relationships within their sheet', () => {
    const first = topic('r1', { children: { attached: [topic('a')], detached: [topic('float')] } });
    const second = topic('r2', children(topic('b')));
    const sheets = [
      {
        rootTopic: first,
        relationships: [
          { end1Id: 'a', end2Id: 'float', title: ' rel ' },
          { end1Id: 'a', end2Id: 'a' },
          { end1Id: 'a', end2Id: 'b' },
        ],
      },
      { rootTopic: second },
    ];
    const { document, entries } = ok(run({ 'content.json': JSON.stringify(sheets) }));
    expect(titles(document)).toEqual(['r1', 'a', 'float']);
    expect(document.sheets[0]!.relations).toEqual([
      { id: 'rel-1', from: nodeTitled(document, 'a').id, to: nodeTitled(document, 'float').id, label: 'rel' },
    ]);
    expect(entries).toEqual([
      ['xmind-detached-as-children', 'content.json/0/rootTopic/children/detached'],
      ['xmind-relationship-unmapped', 'content.json/0/relationships/1'],
      ['xmind-relationship-unmapped', 'content.json/0/relationships/2'],
      ['xmind-layout-rebuild', undefined],
    ]);
    expect(validateDocument(document).ok).toBe(true);
  });
});

describe('importXmind maps classic sheets', () => {
  const xml = `<?xml version="1.0" encoding="UTF-8"?>
<xmap-content xmlns="urn:xmind:xmap:xmlns:content:2.0" xmlns:xhtml="http://www.w3.org/1999/xhtml" xmlns:xlink="http://www.w3.org/1999/xlink">
<sheet id="s1"><title>第一页</title>
<topic id="root" structure-class="org.xmind.ui.org-chart.down" xlink:href="https://example.org/root">
  <title>Root</title>
  <notes><plain>plain wins</plain><html><xhtml:p>html</xhtml:p></html></notes>
  <marker-refs><marker-ref marker-id="flag-red"/></marker-refs>
  <labels><label>one</label><label> </label></labels>
  <children>
    <topics type="attached">
      <topic id="a"><title>A</title><notes><html><xhtml:p>only <xhtml:img xhtml:src="x.png"/>html</xhtml:p></html></notes></topic>
      <topic id="b" xlink:href="file:///etc"><title>B</title></topic>
    </topics>
    <topics type="summary"><topic id="sum"><title>Sum</title></topic><topic id="lone"><title>Lone</title></topic></topics>
    <topics type="detached"><topic id="f"><title>Float</title></topic></topics>
  </children>
  <topic id="c"><title>C</title></topic>
  <boundaries><boundary range="(0,2)" shape-class="org.xmind.boundaryShape.bracket" title="Frame"/><boundary range="(0,9)"/></boundaries>
  <summaries><summary range="(0,1)" topic-id="sum"/></summaries>
</topic>
<relationships><relationship end1="a" end2="c"><title>r</title></relationship><relationship end1="a" end2="nowhere"/></relationships>
</sheet>
<sheet><topic><title>Second</title></topic></sheet>
</xmap-content>`;

  it('maps titles, notes, markers, labels, children, groups and relationships', () => {
    const { document, entries } = ok(run({ 'content.xml': xml }));
    expect(document.sheets.map((sheet) => sheet.title)).toEqual(['第一页', 'Sheet 2']);
    expect(titles(document)).toEqual(['Root', 'A', 'B', 'C', 'Lone', 'Float']);
    const root = document.sheets[0]!.nodes[0] as Node;
    expect(root).toMatchObject({
      note: { format: 'plain', text: 'plain wins' },
      links: [{ href: 'https://example.org/root' }],
      extensions: { 'org.nodera.import.xmind': { markers: [{ 'marker-id': 'flag-red' }], labels: ['one'] } },
    });
    expect(nodeTitled(document, 'A').note?.text).toBe('only html');
    expect(document.sheets[0]!.extensions).toMatchObject({
      'org.nodera.layout': { structure: 'orgchart', direction: 'down' },
      'org.nodera.groups': {
        boundaries: [{ shape: 'brackets', title: 'Frame', startNodeId: nodeTitled(document, 'A').id, endNodeId: nodeTitled(document, 'C').id }],
        summaries: [{ title: 'Sum', startNodeId: nodeTitled(document, 'A').id, endNodeId: nodeTitled(document, 'B').id }],
      },
    });
    expect(document.sheets[0]!.relations).toEqual([
      { id: 'rel-1', from: nodeTitled(document, 'A').id, to: nodeTitled(document, 'C').id, label: 'r' },
    ]);
    const P = 'content.xml/sheet[0]/topic';
    expect(entries).toEqual([
      ['xmind-note-unmapped', `${P}/notes/html`],
      ['xmind-marker-extension', P],
      ['xmind-label-extension', P],
      ['xmind-note-unmapped', `${P}/topic[0]/notes/html`],
      ['xmind-image-unmapped', `${P}/topic[0]/notes[0]/html[0]/p[0]/img[0]`],
      ['xmind-link-unmapped', `${P}/topic[1]/@xlink:href`],
      ['xmind-boundary-unmapped', `${P}/boundaries[0]/boundary[1]`],
      ['xmind-summary-unmapped', `${P}/children/topics[type=summary]`],
      ['xmind-detached-unmapped', `${P}/children/topics[type=detached]`],
      ['xmind-relationship-unmapped', 'content.xml/sheet[0]/relationships[0]/relationship[1]'],
      ['xmind-layout-rebuild', undefined],
    ]);
    expect(validateDocument(document).ok).toBe(true);
  });

  it('takes the first topic as one sheet when there is no sheet element', () => {
    const { document } = ok(run({ 'content.xml': '<x><y><topic><title>Only</title></topic></y></x>' }));
    expect(document.sheets.map((sheet) => [sheet.title, sheet.nodes[0]!.title])).toEqual([['Sheet', 'Only']]);
  });
});
