import { describe, expect, it } from 'vitest';
import type { AttachmentDeps, PickedFile } from './attachments';
import { ImagePaste, assetFor, attachFiles } from './attachments';
import { sessionOf } from '../test-fixtures/editing-documents';

function file(name: string, type: string, bytes: Uint8Array, size = bytes.length): PickedFile {
  return { name, type, size, bytes: async () => bytes };
}

function deps(overrides: Partial<AttachmentDeps> = {}): AttachmentDeps & { stored: Map<string, Uint8Array>; messages: string[] } {
  const stored = new Map<string, Uint8Array>();
  const messages: string[] = [];
  return {
    stored,
    messages,
    putBytes: async (asset, bytes) => void stored.set(asset.id, bytes),
    canEdit: () => true,
    waitForSave: async () => true,
    status: (m) => void messages.push(m),
    ...overrides,
  };
}

const ABC = new TextEncoder().encode('abc');
const ABC_SHA = 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad';

describe('attachments', () => {
  it.each([
    ['image/png', 'image/png', 'png'],
    ['text/plain', 'text/plain', 'txt'],
    ['application/zip', 'application/octet-stream', 'bin'],
    ['', 'application/octet-stream', 'bin'],
  ])('%j becomes an asset of type %s', async (type, mime, extension) => {
    expect(await assetFor('a.x', type, ABC)).toEqual({
      id: `sha256:${ABC_SHA}`,
      path: `assets/${ABC_SHA}.${extension}`,
      sha256: ABC_SHA,
      sizeBytes: 3,
      mimeType: mime,
      originalName: 'a.x',
    });
  });

  it('stores the bytes and attaches in one step', async () => {
    const session = sessionOf('r: a');
    const d = deps();
    const outcome = await attachFiles(session, 'a', [file('a.txt', 'text/plain', ABC), file('b.png', 'image/png', new Uint8Array([1]))], d);
    expect(outcome).toEqual({ ok: true, message: '已保存 2 个附件到本机；云端上传以同步详情为准。' });
    expect(d.messages).toEqual(['正在保存附件到本机…']);
    expect(d.stored.has(`sha256:${ABC_SHA}`)).toBe(true);
    expect(session.kernel.getNode(session.sheetId, 'a')!.assetIds).toHaveLength(2);
    session.undo();
    expect(session.kernel.getNode(session.sheetId, 'a')!.assetIds).toBeUndefined();
  });

  it.each<[string, PickedFile, Partial<AttachmentDeps>, string]>([
    ['declared size over the cap', file('big', 'text/plain', ABC, 5000001), {}, '单个附件不能超过 5 MB（5,000,000 字节）'],
    ['bytes over the cap', file('big', 'text/plain', new Uint8Array(5000001), 3), {}, '单个附件不能超过 5 MB（5,000,000 字节）'],
    ['rights lost meanwhile', file('a', 'text/plain', ABC), { canEdit: () => false }, '编辑权限已变化，文件未附加到文档。'],
    ['save failed', file('a', 'text/plain', ABC), { waitForSave: async () => false }, '附件引用尚未保存，请重试本机保存，不要关闭页面'],
    ['store threw without a message', file('a', 'text/plain', ABC), { putBytes: async () => Promise.reject(new Error('')) }, '附件未能保存，请重新选择后重试'],
  ])('refuses: %s', async (_name, picked, overrides, message) => {
    const session = sessionOf('r: a');
    expect(await attachFiles(session, 'a', [picked], deps(overrides))).toEqual({ ok: false, message });
  });

  it('pastes only web images into titles, one paste at a time', async () => {
    const session = sessionOf('r: a');
    const images = new ImagePaste();
    expect(await images.paste(session, 'a', [file('x.pdf', 'application/pdf', ABC)], deps())).toEqual({
      ok: false,
      message: '仅支持粘贴 PNG、JPEG、GIF 或 WebP 图片',
    });
    // The first paste is held at its save until the test releases it, however long hashing and
    // storing take on a busy machine.
    let release: (saved: boolean) => void = () => undefined;
    let reachedSave: () => void = () => undefined;
    const atSave = new Promise<void>((resolve) => (reachedSave = resolve));
    const slow = deps({
      waitForSave: () =>
        new Promise((resolve) => {
          release = resolve;
          reachedSave();
        }),
    });
    const first = images.paste(session, 'a', [file('x.png', 'image/png', ABC)], slow);
    expect(await images.paste(session, 'a', [file('y.png', 'image/png', ABC)], deps())).toEqual({ ok: false, message: '图片正在保存，请稍候' });
    await atSave;
    release(true);
    expect(await first).toEqual({ ok: true, message: '已保存 1 张图片到本机；云端状态以同步详情为准。' });
    session.readOnly = true;
    expect(await images.paste(session, 'a', [file('x.png', 'image/png', ABC)], deps())).toEqual({ ok: false, message: '只读：没有编辑权限' });
  });
});
