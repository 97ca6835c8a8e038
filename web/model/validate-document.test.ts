import { describe, expect, it } from 'vitest';
import fixture from '../test-fixtures/model-sample-document.json';
import { NoderaError } from './errors';
import { checkFormatVersion } from './format-version';
import { assertValidDocument, validateDocument } from './validate-document';

type Mutable = Record<string, unknown> & { sheets: Record<string, unknown>[] };
const HASH = 'a'.repeat(64);
const OTHER = 'b'.repeat(64);

function minimal(): Mutable {
  return {
    format: 'nodera',
    formatVersion: '0.1.0',
    documentId: 'doc-1',
    title: 'T',
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    sheets: [
      {
        id: 's1',
        title: 'S',
        rootNodeId: 'r',
        layout: { type: 'mindmap', direction: 'right' },
        nodes: [
          { id: 'r', title: 'root', children: ['a', 'b'] },
          { id: 'a', title: 'a', children: [] },
          { id: 'b', title: 'b', children: [] },
        ],
        relations: [],
      },
    ],
    assets: [],
  };
}

function issuesOf(edit: (doc: Mutable) => void): { path: string; message: string }[] {
  const doc = minimal();
  edit(doc);
  const result = validateDocument(doc);
  return result.ok ? [] : result.issues;
}

const sheet0 = (doc: Mutable) => doc.sheets[0] as { nodes: Record<string, unknown>[]; relations: unknown[] } & Record<string, unknown>;

describe('validateDocument', () => {
  it('accepts the sample fixture and the minimal document', () => {
    expect(validateDocument(fixture)).toEqual({ ok: true, document: fixture });
    expect(validateDocument(minimal()).ok).toBe(true);
  });

  it.each<[string, (doc: Mutable) => void, { path: string; message: string }[]]>([
    ['extra top-level property', (d) => (d.extra = 1), [{ path: '/', message: 'must NOT have additional properties' }]],
    ['missing required', (d) => delete d.title, [{ path: '/', message: "must have required property 'title'" }]],
    [
      'sheet without nodes stops before the semantic stage',
      (d) => {
        sheet0(d).nodes = [];
        d.documentId = 's1';
      },
      [{ path: '/sheets/0/nodes', message: 'must NOT have fewer than 1 items' }],
    ],
    ['wrong constant', (d) => (d.format = 'other'), [{ path: '/format', message: 'must be equal to constant' }]],
    ['empty id', (d) => (d.documentId = ''), [{ path: '/documentId', message: 'must NOT have fewer than 1 characters' }]],
    ['bad enum', (d) => (sheet0(d).layout = { type: 'mindmap', direction: 'up' }), [{ path: '/sheets/0/layout/direction', message: 'must be equal to one of the allowed values' }]],
    ['no leap day in 2023', (d) => (d.createdAt = '2023-02-29T00:00:00Z'), [{ path: '/createdAt', message: 'must match format "date-time"' }]],
    ['no zone', (d) => (d.updatedAt = '2024-01-01T00:00:00'), [{ path: '/updatedAt', message: 'must match format "date-time"' }]],
    [
      'extension key without a dot',
      (d) => (d.extensions = { layout: 1 }),
      [
        { path: '/extensions', message: 'must match pattern "^[A-Za-z][A-Za-z0-9_-]*(?:\\.[A-Za-z0-9_-]+)+$"' },
        { path: '/extensions', message: 'property name must be valid' },
      ],
    ],
    [
      'non-string child id is reported twice',
      (d) => (sheet0(d).nodes[0]!.children = ['a', 'b', 7]),
      [
        { path: '/sheets/0/nodes/0/children/2', message: 'must be string' },
        { path: '/sheets/0/nodes/0/children/2', message: 'must be string' },
      ],
    ],
    [
      'duplicate children',
      (d) => (sheet0(d).nodes[0]!.children = ['a', 'b', 'a', 'b']),
      [{ path: '/sheets/0/nodes/0/children', message: 'must NOT have duplicate items (items ## 3 and 1 are identical)' }],
    ],
    [
      'size bounds and sorting by path',
      (d) =>
        (d.assets = [
          { id: `sha256:${HASH}`, path: `assets/${HASH}.png`, sha256: HASH, sizeBytes: -1, mimeType: 'image png' },
        ]),
      [
        { path: '/assets/0/mimeType', message: 'must match pattern "^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+$"' },
        { path: '/assets/0/sizeBytes', message: 'must be >= 0' },
      ],
    ],
    [
      'two sheets whose roots share an id',
      (d) =>
        d.sheets.push({
          id: 's2',
          title: 'S2',
          rootNodeId: 'r',
          layout: { type: 'mindmap', direction: 'left' },
          nodes: [{ id: 'r', title: 'x', children: [] }],
        }),
      [{ path: '/sheets/1/nodes/0/id', message: '业务 ID "r" 与 /sheets/0/nodes/0/id 重复' }],
    ],
    [
      'a repeated node id: the later record is the one in the tree',
      (d) => {
        sheet0(d).nodes = [
          { id: 'r', title: '', children: ['a'] },
          { id: 'a', title: 'first', children: [] },
          { id: 'a', title: 'second', children: ['b'] },
          { id: 'b', title: '', children: [] },
        ];
      },
      [{ path: '/sheets/0/nodes/2/id', message: '业务 ID "a" 与 /sheets/0/nodes/1/id 重复' }],
    ],
    [
      'a node id repeating a relation id of an earlier sheet',
      (d) => {
        sheet0(d).relations = [{ id: 'q', from: 'a', to: 'b' }];
        d.sheets.push({
          id: 's2',
          title: '',
          rootNodeId: 'q',
          layout: { type: 'mindmap', direction: 'left' },
          nodes: [{ id: 'q', title: '', children: ['s1'] }, { id: 's1', title: '', children: [] }],
        });
      },
      [
        { path: '/sheets/1/nodes/0/id', message: '业务 ID "q" 与 /sheets/0/relations/0/id 重复' },
        { path: '/sheets/1/nodes/1/id', message: '业务 ID "s1" 与 /sheets/0/id 重复' },
      ],
    ],
    [
      'a child under two parents',
      (d) => (sheet0(d).nodes[1]!.children = ['b']),
      [{ path: '/sheets/0', message: '非根节点 "b" 必须恰好有一个父节点，实际为 2' }],
    ],
    [
      'an unreachable two-node cycle',
      (d) =>
        sheet0(d).nodes.push({ id: 'y', title: '', children: ['x'] }, { id: 'x', title: '', children: ['y'] }),
      [
        { path: '/sheets/0', message: '存在无法从根访问的节点 ["x","y"]' },
        { path: '/sheets/0', message: '树结构中存在环' },
      ],
    ],
    [
      'missing root, missing child and a root with a parent',
      (d) => {
        sheet0(d).nodes[1]!.children = ['ghost'];
        sheet0(d).rootNodeId = 'nowhere';
      },
      [
        { path: '/sheets/0', message: '节点 "a" 引用不存在或跨图页的子节点 "ghost"' },
        { path: '/sheets/0/rootNodeId', message: '根节点必须属于当前图页' },
      ],
    ],
    [
      'root listed as a child',
      (d) => (sheet0(d).nodes[2]!.children = ['r']),
      [
        { path: '/sheets/0', message: '根节点不能有父节点' },
        { path: '/sheets/0', message: '树结构中存在环' },
      ],
    ],
    [
      'asset path hashing other bytes',
      (d) => (d.assets = [{ id: `sha256:${HASH}`, path: `assets/${OTHER}.png`, sha256: HASH, sizeBytes: 1, mimeType: 'image/png' }]),
      [{ path: '/assets/0', message: '资源路径与 sha256 不一致' }],
    ],
    [
      'repeated asset, id not matching its hash, missing reference',
      (d) => {
        const asset = { id: `sha256:${HASH}`, path: `assets/${HASH}.png`, sha256: HASH, sizeBytes: 1, mimeType: 'image/png' };
        d.assets = [asset, { ...asset }, { ...asset, id: `sha256:${OTHER}`, path: `assets/${HASH}.jpg` }];
        sheet0(d).nodes[1]!.assetIds = [`sha256:${OTHER}`, `sha256:${'c'.repeat(64)}`];
      },
      [
        { path: '/assets/1/id', message: '资源 ID 重复' },
        { path: '/assets/1/path', message: '资源路径重复' },
        { path: '/assets/2', message: '资源 ID 与 sha256 不一致' },
        { path: '/sheets/0/nodes/1/assetIds', message: `引用了不存在的资源 "sha256:${'c'.repeat(64)}"` },
      ],
    ],
    [
      'relation ids share the namespace and ends stay on the sheet',
      (d) => (sheet0(d).relations = [{ id: 'a', from: 'a', to: 'elsewhere' }, { id: 'rel', from: 'a', to: 'a' }]),
      [
        { path: '/sheets/0/relations/0/id', message: '业务 ID "a" 与 /sheets/0/nodes/1/id 重复' },
        { path: '/sheets/0/relations/0/to', message: '关系端点必须属于当前图页' },
      ],
    ],
    [
      '"__proto__" is an id like any other',
      (d) => {
        sheet0(d).nodes[0]!.children = ['a', 'b', '__proto__', '__proto__'];
        sheet0(d).nodes.push({ id: '__proto__', title: '', children: [] });
      },
      [{ path: '/sheets/0/nodes/0/children', message: 'must NOT have duplicate items (items ## 3 and 2 are identical)' }],
    ],
  ])('%s', (_name, edit, expected) => {
    expect(issuesOf(edit)).toEqual(expected);
  });

  it('reports a non-object and never throws on hostile values', () => {
    expect(validateDocument(null)).toEqual({ ok: false, issues: [{ path: '/', message: 'must be object' }] });
    const hostile = new Proxy({}, { ownKeys: () => { throw new Error('boom'); } });
    expect(validateDocument(hostile).ok).toBe(false);
  });

  it('validates a 100,000-deep chain without overflowing the stack', () => {
    const doc = minimal();
    const nodes: Record<string, unknown>[] = [];
    const depth = 100_000;
    for (let i = 0; i < depth; i += 1) nodes.push({ id: `n${i}`, title: '', children: i + 1 < depth ? [`n${i + 1}`] : [] });
    Object.assign(sheet0(doc), { rootNodeId: 'n0', nodes });
    expect(validateDocument(doc).ok).toBe(true);
  });
});

describe('assertValidDocument', () => {
  it('throws FORMAT_INVALID with the issue count and the issues', () => {
    const doc = minimal();
    doc.extra = 1;
    delete doc.title;
    let caught: unknown;
    try {
      assertValidDocument(doc);
    } catch (error) {
      caught = error;
    }
    expect(caught).toBeInstanceOf(NoderaError);
    const error = caught as NoderaError;
    expect([error.code, error.message]).toEqual(['FORMAT_INVALID', '公开文档校验失败：2 个问题']);
    expect(error.details).toHaveLength(2);
  });
});

describe('checkFormatVersion', () => {
  it.each<[unknown, unknown]>([
    [{ format: 'nodera', formatVersion: '0.1.0' }, { ok: true, version: '0.1.0' }],
    [{ formatVersion: '0.1.0' }, { ok: false, code: 'FORMAT_INVALID', message: '期望 format 为 nodera，实际为 undefined' }],
    ['text', { ok: false, code: 'FORMAT_INVALID', message: '期望 format 为 nodera，实际为 undefined' }],
    [{ format: 'xmind' }, { ok: false, code: 'FORMAT_INVALID', message: '期望 format 为 nodera，实际为 "xmind"' }],
    [{ format: 'nodera', formatVersion: 1 }, { ok: false, code: 'FORMAT_INVALID', message: '缺少 formatVersion' }],
    [
      { format: 'nodera', formatVersion: '0.2.0', sheets: 'not even checked' },
      { ok: false, code: 'FORMAT_VERSION_UNSUPPORTED', message: '不支持的公开格式版本 0.2.0；当前支持 0.1.0（O16：不可静默降级保存）' },
    ],
  ])('%j', (value, expected) => {
    expect(checkFormatVersion(value)).toEqual(expected);
  });
});
