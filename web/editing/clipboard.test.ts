import { describe, expect, it } from 'vitest';
import type { Asset } from '../model';
import { CLIPBOARD_PREFIX, parseClipboardText, serialiseBranches } from './clipboard-format';
import type { SystemClipboard } from './clipboard-service';
import { CLIPBOARD_RECOVERY_KEY, ClipboardService, LONG_PASTE_TOPICS } from './clipboard-service';
import { ImagePaste, type PickedFile } from './attachments';
import type { KeyValueStore } from './keymap-preference';
import { sessionOf } from '../test-fixtures/editing-documents';

const HASH = 'a'.repeat(64);
const ASSET: Asset = { id: `sha256:${HASH}`, path: `assets/${HASH}.png`, sha256: HASH, sizeBytes: 3, mimeType: 'image/png' };

class MemoryStore implements KeyValueStore {
  readonly map = new Map<string, string>();
  getItem(key: string) {
    return this.map.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.map.set(key, value);
  }
}

class FakeSystemClipboard implements SystemClipboard {
  text = '';
  refuse = false;
  async writeText(text: string) {
    if (this.refuse) throw new Error('NotAllowedError');
    this.text = text;
  }
  async readText() {
    if (this.refuse) throw new Error('NotAllowedError');
    return this.text;
  }
}

function titles(session: ReturnType<typeof sessionOf>, id: string): string[] {
  return session.kernel.getNode(session.sheetId, id)!.children.map((c) => session.kernel.getNode(session.sheetId, c)!.title);
}

describe('clipboard text forms', () => {
  it('plain text: one topic per non-empty line, tabs nest, other leading blanks are removed', () => {
    expect(parseClipboardText('a\n\n  b')).toEqual({
      ok: true,
      kind: 'text',
      topics: [
        { title: 'a', children: [] },
        { title: 'b', children: [] },
      ],
    });
    expect(parseClipboardText('a\r\n\tb\r\n\t\tc\r\n\td\r\ne')).toEqual({
      ok: true,
      kind: 'text',
      topics: [
        { title: 'a', children: [{ title: 'b', children: [{ title: 'c', children: [] }] }, { title: 'd', children: [] }] },
        { title: 'e', children: [] },
      ],
    });
  });

  it.each([
    ['', '剪贴板是空的'],
    [' \n\t\n', '剪贴板是空的'],
    ['x\n'.repeat(10001), '粘贴节点过多'],
    ['x'.repeat(8000001), '粘贴内容过大'],
    [`${CLIPBOARD_PREFIX}{`, '剪贴板结构无效或超限，未粘贴任何内容'],
    [`${CLIPBOARD_PREFIX}[]`, '剪贴板结构无效或超限，未粘贴任何内容'],
    [`${CLIPBOARD_PREFIX}[{"title":1,"children":[]}]`, '剪贴板结构无效或超限，未粘贴任何内容'],
    [`${CLIPBOARD_PREFIX}[{"title":"a"}]`, '剪贴板结构无效或超限，未粘贴任何内容'],
    [`${CLIPBOARD_PREFIX}[{"title":"a","children":[],"node":{"id":5}}]`, '剪贴板结构无效或超限，未粘贴任何内容'],
    [`${CLIPBOARD_PREFIX}${'[{"title":"a","children":'.repeat(257)}[]${'}]'.repeat(257)}`, '剪贴板结构无效或超限，未粘贴任何内容'],
  ])('refuses %#', (text, message) => {
    expect(parseClipboardText(text)).toEqual({ ok: false, message });
  });

  it('serialises the top branches with their assets, relations and source', () => {
    const session = sessionOf('r: a b\na: a1');
    session.attachAsset('a1', ASSET);
    session.createRelation('a1', 'b');
    session.createRelation('r', 'b');
    const copied = serialiseBranches(session.document, session.sheetId, ['a']);
    expect(copied.ok).toBe(true);
    if (!copied.ok) return;
    expect(copied.plainText).toBe('a\n\ta1');
    const [record] = JSON.parse(copied.text.slice(CLIPBOARD_PREFIX.length));
    expect(record).toMatchObject({ title: 'a', sourceDocumentId: 'doc-1', assets: [ASSET], children: [{ title: 'a1', node: { id: 'a1' } }] });
    expect(record.relations.map((r: { from: string }) => r.from)).toEqual(['a1']);
  });
});

describe('ClipboardService', () => {
  it('pastes three lines of plain text as two last children', async () => {
    const session = sessionOf('r: a');
    const result = await new ClipboardService().pasteText(session, 'r', 'a\n\n  b');
    expect(result).toMatchObject({ ok: true, message: '已粘贴完整分支，可一次撤销' });
    expect(titles(session, 'r')).toEqual(['a', 'a', 'b']);
    session.undo();
    expect(titles(session, 'r')).toEqual(['a']);
  });

  it('copies a branch from one document into another with its asset, kept only on the pasted topics', async () => {
    const system = new FakeSystemClipboard();
    const clipboard = new ClipboardService({ system, store: new MemoryStore(), confirmOmittedRelations: async () => true });
    const source = sessionOf('r: a b\na: a1');
    source.attachAsset('a1', ASSET);
    source.createRelation('a1', 'b');
    expect(await clipboard.copy(source, ['a', 'a1'])).toEqual({ ok: true, message: '已复制 1 个分支' });
    const target = sessionOf('t: x', {}, 'doc-2');
    const pasted = await clipboard.paste(target, 'x');
    expect(pasted).toMatchObject({ ok: true, message: '已粘贴；1 条指向范围外的关系未迁移，请核对' });
    const [top] = target.kernel.getNode(target.sheetId, 'x')!.children;
    const [child] = target.kernel.getNode(target.sheetId, top!)!.children;
    expect(target.kernel.getNode(target.sheetId, child!)).toMatchObject({ title: 'a1', assetIds: [ASSET.id] });
    expect(target.kernel.getNode(target.sheetId, 'x')!.assetIds).toBeUndefined();
    expect(target.document.assets).toEqual([ASSET]);
    expect(child).not.toBe('a1');
  });

  it('asks before leaving relations behind and pastes nothing when declined', async () => {
    const clipboard = new ClipboardService({ confirmOmittedRelations: async () => false });
    const source = sessionOf('r: a b');
    source.createRelation('a', 'b');
    await clipboard.copy(source, ['a']);
    const target = sessionOf('t:', {}, 'doc-2');
    expect((await clipboard.paste(target, 't')).ok).toBe(false);
    expect(target.kernel.getNode(target.sheetId, 't')!.children).toEqual([]);
  });

  it('refuses a paste whose assets are not listed', async () => {
    const session = sessionOf('t:', {}, 'doc-2');
    const text = `${CLIPBOARD_PREFIX}${JSON.stringify([{ title: 'p', children: [], node: { id: 'p', title: 'p', children: [], assetIds: [ASSET.id] } }])}`;
    expect(await new ClipboardService().pasteText(session, 't', text)).toEqual({ ok: false, message: '剪贴板缺少附件清单，请从原文档重新复制' });
    const twice = `${CLIPBOARD_PREFIX}${JSON.stringify([
      { title: 'p', children: [], node: { id: 'p', title: 'p', children: [] } },
      { title: 'q', children: [], node: { id: 'p', title: 'q', children: [] } },
    ])}`;
    expect(await new ClipboardService().pasteText(session, 't', twice)).toEqual({ ok: false, message: '剪贴板节点标识重复' });
    expect(await new ClipboardService().pasteText(session, 'gone', 'a')).toEqual({ ok: false, message: '粘贴目标已不存在' });
  });

  it('keeps a cut recoverable: system refused but the local key holds it', async () => {
    const system = new FakeSystemClipboard();
    system.refuse = true;
    const store = new MemoryStore();
    const clipboard = new ClipboardService({ system, store });
    const session = sessionOf('r: a b');
    expect(await clipboard.cut(session, ['a'])).toMatchObject({ ok: true, message: '已剪切到本机恢复剪贴板，可在青藤思维图粘贴或撤销' });
    expect(store.map.get(CLIPBOARD_RECOVERY_KEY)!.startsWith(CLIPBOARD_PREFIX)).toBe(true);
    expect(titles(session, 'r')).toEqual(['b']);
    // A restarted page has only the local key.
    const restarted = new ClipboardService({ system, store });
    expect(await restarted.pasteRecovery(session, 'b')).toMatchObject({ ok: true });
    expect(titles(session, 'b')).toEqual(['a']);
  });

  it('does not cut when nothing durable holds the copy, nor when the document changed meanwhile', async () => {
    const system = new FakeSystemClipboard();
    system.refuse = true;
    const session = sessionOf('r: a b');
    expect(await new ClipboardService({ system }).cut(session, ['a'])).toEqual({
      ok: false,
      message: '无法可靠保存剪切内容，原分支未删除。请允许复制或使用移动命令。',
    });
    const racing: SystemClipboard = {
      writeText: async () => {
        session.setTitle('b', '他人');
      },
      readText: async () => '',
    };
    expect(await new ClipboardService({ system: racing }).cut(session, ['a'])).toEqual({
      ok: false,
      message: '复制期间内容已更新，原分支未删除，请重新剪切。',
    });
    expect(titles(session, 'r')).toEqual(['a', '他人']);
    expect(await new ClipboardService().cut(session, ['r'])).toEqual({ ok: false, message: '根节点不能剪切' });
  });

  it('reports where a copy went', async () => {
    const session = sessionOf('r: a');
    const refused = new FakeSystemClipboard();
    refused.refuse = true;
    expect(await new ClipboardService({ system: refused, store: new MemoryStore() }).copy(session, ['a'])).toMatchObject({
      message: '已保留在应用内剪贴板，可在青藤思维图粘贴；系统复制未获允许',
    });
    const memoryOnly = new ClipboardService({ system: refused });
    expect(await memoryOnly.copy(session, ['a'])).toMatchObject({ message: '仅保留在当前页面，可在青藤思维图粘贴；关闭页面会丢失' });
    expect(await memoryOnly.copy(session, [])).toEqual({ ok: false, message: '没有可复制的节点' });
    // After a refused write, paste reads the page's own copy.
    expect(await memoryOnly.paste(session, 'a')).toMatchObject({ ok: true });
    expect(titles(session, 'a')).toEqual(['a']);
  });

  it('pastes a 10,000-topic branch as one step', async () => {
    const session = sessionOf('r:');
    const text = Array.from({ length: 10000 }, (_, i) => `${'\t'.repeat(i % 3)}t${i}`).join('\n');
    expect(await new ClipboardService().pasteText(session, 'r', text)).toMatchObject({ ok: true });
    expect(session.sheet.nodes.length).toBe(10001);
    session.undo();
    expect(session.sheet.nodes.length).toBe(1);
  });

  it('says it is pasting before a long paste is written, and pastes again when the map changed meanwhile', async () => {
    const session = sessionOf('r: a');
    const shown: [string, number][] = [];
    let changeOnce = true;
    const clipboard = new ClipboardService({
      showPasting: async (message) => {
        shown.push([message, session.sheet.nodes.length]);
        if (changeOnce) {
          changeOnce = false;
          session.applyBatch([{ type: 'node.setTitle', sheetId: session.sheetId, nodeId: 'a', title: 'Edited meanwhile' }]);
        }
      },
    });
    const lines = (count: number) => Array.from({ length: count }, (_, i) => `t${i}`).join('\n');
    expect(await clipboard.pasteText(session, 'r', lines(LONG_PASTE_TOPICS - 1))).toMatchObject({ ok: true });
    expect(shown).toEqual([]);
    expect(await clipboard.pasteText(session, 'a', lines(LONG_PASTE_TOPICS))).toMatchObject({ ok: true });
    // Nothing is written before the notice; the change made meanwhile leads to a second plan.
    const before = 2 + LONG_PASTE_TOPICS - 1;
    expect(shown).toEqual([
      [`正在粘贴 ${LONG_PASTE_TOPICS} 个主题…`, before],
      [`正在粘贴 ${LONG_PASTE_TOPICS} 个主题…`, before],
    ]);
    expect(session.kernel.getNode(session.sheetId, 'a')).toMatchObject({ title: 'Edited meanwhile' });
    expect(titles(session, 'a')).toHaveLength(LONG_PASTE_TOPICS);
  });

  it('pastes clipboard images onto the topic, and text when the image read is refused or finds none', async () => {
    const png: PickedFile = { name: 'image.png', type: 'image/png', size: 3, bytes: async () => new Uint8Array([1, 2, 3]) };
    const stored = new Map<string, Uint8Array>();
    const pictures = new ImagePaste();
    const make = (readImages: () => Promise<PickedFile[]>) => {
      const system = new FakeSystemClipboard();
      system.text = 'typed';
      return new ClipboardService({
        system: Object.assign(system, { readImages }),
        pastePictures: (session, nodeId, files) =>
          pictures.paste(session, nodeId, files, {
            putBytes: async (asset, bytes) => void stored.set(asset.id, bytes),
            canEdit: () => true,
            waitForSave: async () => true,
            status: () => undefined,
          }),
      });
    };
    const session = sessionOf('r: a');
    expect(await make(async () => [png]).paste(session, 'a')).toEqual({ ok: true, message: '已保存 1 张图片到本机；云端状态以同步详情为准。' });
    expect(session.kernel.getNode(session.sheetId, 'a')!.assetIds).toHaveLength(1);
    expect([...stored.values()]).toEqual([new Uint8Array([1, 2, 3])]);
    expect(titles(session, 'a')).toEqual([]);

    for (const readImages of [async () => [], () => Promise.reject(new Error('NotAllowedError'))]) {
      expect(await make(readImages).paste(session, 'a')).toMatchObject({ ok: true });
    }
    expect(titles(session, 'a')).toEqual(['typed', 'typed']);
  });
});
