import { describe, expect, it } from 'vitest';
import { readPackage } from '../formats';
import type { Asset, Document, Node, Sheet } from '../model';
import { exportLossLines } from './export-losses';
import { runExport, type ExportRequest } from './run-export';
import { scopeDocument, type ExportScope } from './scope-document';

const asset = (n: number): Asset => ({ id: `sha256:${String(n).repeat(64)}`, path: `assets/${String(n).repeat(64)}.png`, sha256: String(n).repeat(64), sizeBytes: 1, mimeType: 'image/png' });

function fixture(): Document {
  const node = (id: string, children: string[] = [], extra: Partial<Node> = {}): Node => ({ id, title: id.toUpperCase(), children, ...extra });
  const sheet: Sheet = {
    id: 's1',
    title: '第一页',
    rootNodeId: 'r',
    layout: { type: 'mindmap', direction: 'right' },
    nodes: [node('r', ['a', 'b']), node('a', ['a1'], { title: '' }), node('a1', [], { assetIds: [asset(1).id] }), node('b', [], { assetIds: [asset(2).id] }), node('stray')],
    relations: [
      { id: 'rel-ab', from: 'a', to: 'b' },
      { id: 'rel-a-a1', from: 'a', to: 'a1' },
    ],
    extensions: {
      'org.nodera.groups': {
        boundaries: [
          { id: 'bnd-outer', parentId: 'r', startNodeId: 'a', endNodeId: 'b', title: '外框' },
          { id: 'bnd-inner', parentId: 'a', startNodeId: 'a1', endNodeId: 'a1' },
          { id: 'bnd-root', parentId: null, startNodeId: 'r', endNodeId: 'r' },
        ],
        summaries: [{ id: 'sum-outer', parentId: 'r', startNodeId: 'a', endNodeId: 'b', title: '概要' }],
      },
      'org.example.keep': true,
    },
  };
  const second: Sheet = { id: 's2', title: '第二页', rootNodeId: 'x', layout: { type: 'mindmap', direction: 'right' }, nodes: [node('x')] };
  return {
    format: 'nodera',
    formatVersion: '0.1.0',
    documentId: 'doc-1',
    title: '季度 Plan: Q3/Q4',
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    sheets: [sheet, second],
    assets: [asset(1), asset(2), asset(3)],
  };
}

const live = () => new AbortController().signal;

describe('scoping', () => {
  it('keeps a branch with its own relations, groups and assets only, under the document title when the branch has none', () => {
    const snapshot = fixture();
    const frozen = JSON.stringify(snapshot);
    const result = scopeDocument(snapshot, { kind: 'branch', sheetId: 's1', nodeId: 'a' });
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    const [sheet] = result.document.sheets;
    expect(result.document.title).toBe('季度 Plan: Q3/Q4');
    expect(sheet!.rootNodeId).toBe('a');
    expect(sheet!.nodes.map((node) => node.id)).toEqual(['a', 'a1']);
    expect(sheet!.relations!.map((relation) => relation.id)).toEqual(['rel-a-a1']);
    expect(sheet!.extensions).toEqual({
      'org.nodera.groups': { boundaries: [{ id: 'bnd-inner', parentId: 'a', startNodeId: 'a1', endNodeId: 'a1' }], summaries: [] },
      'org.example.keep': true,
    });
    expect(result.document.assets.map((kept) => kept.path)).toEqual([asset(1).path]);
    expect(JSON.stringify(snapshot)).toBe(frozen);
  });

  it('keeps a whole sheet under its title and drops unreachable topics from every sheet of the document', () => {
    const sheetScope = scopeDocument(fixture(), { kind: 'sheet', sheetId: 's1' });
    expect(sheetScope.ok && sheetScope.document.title).toBe('第一页');
    expect(sheetScope.ok && sheetScope.document.sheets[0]!.nodes.map((node) => node.id)).toEqual(['r', 'a', 'a1', 'b']);
    expect(sheetScope.ok && sheetScope.document.assets.length).toBe(2);
    const whole = scopeDocument(fixture(), { kind: 'document' });
    expect(whole.ok && whole.document.sheets.map((sheet) => sheet.nodes.length)).toEqual([4, 1]);
    expect(whole.ok && whole.document.assets.length).toBe(3);
  });

  it.each([
    ['a missing sheet', { kind: 'sheet', sheetId: 'nope' }, (d: Document) => d, 'sheet-not-found', '导出范围找不到图页'],
    ['a missing branch topic', { kind: 'branch', sheetId: 's1', nodeId: 'nope' }, (d: Document) => d, 'node-not-found', '导出范围找不到节点'],
    ['a missing descendant', { kind: 'branch', sheetId: 's1', nodeId: 'a' }, (d: Document) => (d.sheets[0]!.nodes[2]!.children.push('gone'), d), 'node-not-found', '导出分支包含缺失节点'],
    ['a missing root', { kind: 'document' }, (d: Document) => ((d.sheets[1]!.rootNodeId = 'gone'), d), 'node-not-found', '导出范围找不到根节点'],
    ['a missing child in the document', { kind: 'document' }, (d: Document) => (d.sheets[1]!.nodes[0]!.children.push('gone'), d), 'node-not-found', '导出文档包含缺失节点'],
  ] as [string, ExportScope, (d: Document) => Document, string, string][])('refuses %s', (_name, scope, change, code, message) => {
    expect(scopeDocument(change(fixture()), scope)).toEqual({ ok: false, code, message });
  });
});

describe('runExport', () => {
  const request = (extra: Partial<ExportRequest> = {}): ExportRequest => ({ format: 'nodera-json', snapshot: fixture(), scope: { kind: 'document' }, signal: live(), ...extra });

  it.each([
    ['nodera-json', { kind: 'document' }, '季度-Plan-Q3-Q4.nodera.json', 'application/json'],
    ['markdown', { kind: 'sheet', sheetId: 's2' }, '第二页.md', 'text/markdown; charset=utf-8'],
    ['opml', { kind: 'branch', sheetId: 's1', nodeId: 'b' }, 'B.opml', 'text/x-opml'],
  ] as [string, ExportScope, string, string][])('writes %s under the scoped name', async (format, scope, fileName, mimeType) => {
    const result = await runExport(request({ format, scope }));
    expect(result).toMatchObject({ ok: true, stage: 'generated', fileName, mimeType, stagesCompleted: ['generated'] });
  });

  it('writes JSON with two-space indentation and a package that reads back, or refuses a package whose assets are missing', async () => {
    const json = await runExport(request({ scope: { kind: 'branch', sheetId: 's1', nodeId: 'a' } }));
    const text = json.ok ? new TextDecoder().decode(json.bytes) : '';
    expect(text.endsWith('}\n')).toBe(true);
    expect(text).not.toContain('外框');
    expect(text).not.toContain('概要');
    const missing = await runExport(request({ format: 'nodera-package', scope: { kind: 'sheet', sheetId: 's2' }, snapshot: fixture() }));
    expect(missing.ok).toBe(true);
    const withAssets = await runExport(request({ format: 'nodera-package' }));
    expect(withAssets).toMatchObject({ ok: false, code: 'asset-missing' });
    if (!missing.ok) return;
    const read = await readPackage(missing.bytes);
    expect(read.ok && read.document.sheets[0]!.id).toBe('s2');
  });

  it('passes its stages, cancelled before start or after generation, but reports a save that happened', async () => {
    const aborted = new AbortController();
    aborted.abort();
    expect(await runExport(request({ signal: aborted.signal }))).toEqual({ ok: false, code: 'cancelled', message: '导出已取消' });
    expect(await runExport(request({ format: 'docx' }))).toEqual({ ok: false, code: 'format-unsupported', message: 'docx' });

    const late = new AbortController();
    const saved = await runExport(request({ signal: late.signal, save: async () => late.abort() }));
    expect(saved).toMatchObject({ ok: true, stage: 'saved', stagesCompleted: ['generated', 'saved'] });

    const failed = await runExport(request({ save: () => Promise.reject(new Error('导出未完成，请重试')) }));
    expect(failed).toMatchObject({ ok: false, code: 'save-failed', message: '导出未完成，请重试', lastCompletedStage: 'generated' });
    const share = await runExport(request({ save: async () => undefined, share: () => Promise.reject(new Error('')) }));
    expect(share).toMatchObject({ ok: false, code: 'share-failed', message: '分享面板打开失败', lastCompletedStage: 'saved' });
    const shared = await runExport(request({ save: async () => undefined, share: async () => undefined }));
    expect(shared).toMatchObject({ ok: true, stage: 'shared', stagesCompleted: ['generated', 'saved', 'shared'] });
  });
});

describe('content-loss lines', () => {
  it.each([
    ['markdown', { kind: 'document' }, ['2 个附件文件不会包含在文本导出中']],
    ['opml', { kind: 'branch', sheetId: 's1', nodeId: 'a' }, ['1 个附件文件不会包含在文本导出中']],
    ['nodera-json', { kind: 'sheet', sheetId: 's1' }, ['JSON 只保留附件描述，不包含附件字节；完整脑图备份请选择 .nodera']],
    ['nodera-json', { kind: 'sheet', sheetId: 's2' }, []],
    ['nodera-package', { kind: 'document' }, []],
    ['svg', { kind: 'document' }, ['2 个图片文件不会出现在此视觉导出中']],
    ['pdf', { kind: 'sheet', sheetId: 's2' }, []],
  ] as [string, ExportScope, string[]][])('%s of %j', (format, scope, lines) => {
    expect(exportLossLines(fixture(), format, scope)).toEqual(lines);
  });

  it('lists the notes, links and other attachments a picture leaves out', () => {
    const document = fixture();
    const pdfAsset: Asset = { ...asset(3), mimeType: 'application/pdf' };
    document.assets = [asset(1), asset(2), pdfAsset];
    const [root, a] = document.sheets[0]!.nodes;
    Object.assign(root!, { note: { format: 'plain', text: '备注' }, links: [{ href: 'https://a.example' }, { href: 'mailto:b@example.org' }], assetIds: [pdfAsset.id] });
    Object.assign(a!, { note: { format: 'plain', text: '' } });
    expect(exportLossLines(document, 'pdf', { kind: 'document' })).toEqual([
      '2 个图片文件不会出现在此视觉导出中',
      '1 个节点的备注不会出现在此视觉导出中',
      '2 个节点链接不会保留为可点击链接',
      '非图片附件不会包含在此文件中',
    ]);
  });
});

describe('content-loss lines of a picture', () => {
  // Pictures lose image attachments, notes and links; a non-image attachment is named apart.
  function withNotesAndLinks(): Document {
    const document = fixture();
    const nodes = document.sheets[0]!.nodes;
    nodes.find((node) => node.id === 'a')!.note = { format: 'plain', text: '备注' };
    nodes.find((node) => node.id === 'a1')!.note = { format: 'plain', text: '' };
    nodes.find((node) => node.id === 'b')!.links = [{ href: 'https://example.com/1' }, { href: 'https://example.com/2' }];
    document.assets[1] = { ...document.assets[1]!, mimeType: 'application/pdf' };
    return document;
  }
  it.each([
    [{ kind: 'document' }, ['1 个图片文件不会出现在此视觉导出中', '1 个节点的备注不会出现在此视觉导出中', '2 个节点链接不会保留为可点击链接', '非图片附件不会包含在此文件中']],
    [{ kind: 'branch', sheetId: 's1', nodeId: 'a' }, ['1 个图片文件不会出现在此视觉导出中', '1 个节点的备注不会出现在此视觉导出中']],
    [{ kind: 'sheet', sheetId: 's2' }, []],
  ] as [ExportScope, string[]][])('png of %j', (scope, lines) => {
    expect(exportLossLines(withNotesAndLinks(), 'png', scope)).toEqual(lines);
  });
});
