// Files attached to a topic and images pasted into a title: checked, hashed, stored locally
// and referenced from the topic in one batch.

import type { Asset, Command } from '../model';
import type { EditorSession } from './editor-session';

/** The largest file a topic may carry, in bytes. */
export const MAX_ATTACHMENT_BYTES = 5000000;
/** What the file picker offers. */
export const ATTACHMENT_PICKER_TYPES = ['image/png', 'image/jpeg', 'image/gif', 'image/webp', 'application/pdf', 'text/plain'];
const STORED_TYPES: ReadonlyMap<string, string> = new Map([
  ['image/png', 'png'],
  ['image/jpeg', 'jpg'],
  ['image/gif', 'gif'],
  ['image/webp', 'webp'],
  ['application/pdf', 'pdf'],
  ['text/plain', 'txt'],
  ['application/octet-stream', 'bin'],
]);
const PASTABLE_IMAGES = new Set(['image/png', 'image/jpeg', 'image/gif', 'image/webp']);

/** Shown when a file is over the size limit. */
export const TOO_LARGE = '单个附件不能超过 5 MB（5,000,000 字节）';

/** A file chosen by the user or pasted, read only when it is stored. */
export interface PickedFile {
  name: string;
  type: string;
  size: number;
  bytes(): Promise<Uint8Array>;
}

/** Storage and save hooks of the open document. */
export interface AttachmentDeps {
  /** Stores the bytes under the asset's id, with its type, before anything refers to them. */
  putBytes(asset: Asset, bytes: Uint8Array): Promise<void>;
  canEdit(): boolean;
  /** Resolves true once the document's change is saved locally. */
  waitForSave(): Promise<boolean>;
  status(message: string): void;
}

/** Where a window keeps the bytes of pictures and files, and how it knows the document referring to them is saved. */
export type PictureStorage = Pick<AttachmentDeps, 'putBytes' | 'waitForSave'>;

/** The type an asset is stored under: the file's own when known, else a generic binary type. */
export function storedMimeType(type: string): string {
  return STORED_TYPES.has(type) ? type : 'application/octet-stream';
}

async function sha256Hex(bytes: Uint8Array): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes as Uint8Array<ArrayBuffer>));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

/** The asset record of a file: named by the SHA-256 of its bytes, so that equal files share one asset. */
export async function assetFor(name: string, type: string, bytes: Uint8Array): Promise<Asset> {
  const mimeType = storedMimeType(type);
  const sha256 = await sha256Hex(bytes);
  return {
    id: `sha256:${sha256}`,
    path: `assets/${sha256}.${STORED_TYPES.get(mimeType)!}`,
    sha256,
    sizeBytes: bytes.length,
    mimeType,
    originalName: name,
  };
}

interface FlowTexts {
  saving: string;
  lost: string;
  unsaved: string;
  done: (count: number) => string;
  failed: string;
}

const FILE_TEXTS: FlowTexts = {
  saving: '正在保存附件到本机…',
  lost: '编辑权限已变化，文件未附加到文档。',
  unsaved: '附件引用尚未保存，请重试本机保存，不要关闭页面',
  done: (n) => `已保存 ${n} 个附件到本机；云端上传以同步详情为准。`,
  failed: '附件未能保存，请重新选择后重试',
};

const IMAGE_TEXTS: FlowTexts = {
  saving: '正在保存粘贴的图片到本机…',
  lost: '编辑权限或目标节点已变化，图片未添加到节点',
  unsaved: '图片引用尚未保存，请重试本机保存，不要关闭页面',
  done: (n) => `已保存 ${n} 张图片到本机；云端状态以同步详情为准。`,
  failed: '图片保存失败，请重试',
};

/** How an attachment went, with the message for the status line. */
export type AttachOutcome = { ok: true; message: string } | { ok: false; message: string };

async function runFlow(
  session: EditorSession,
  nodeId: string,
  files: readonly PickedFile[],
  deps: AttachmentDeps,
  texts: FlowTexts,
  image: boolean,
): Promise<AttachOutcome> {
  const sheetId = session.sheetId;
  try {
    for (const file of files) if (file.size > MAX_ATTACHMENT_BYTES) return { ok: false, message: TOO_LARGE };
    deps.status(texts.saving);
    const assets: Asset[] = [];
    for (const file of files) {
      const bytes = await file.bytes();
      if (bytes.length > MAX_ATTACHMENT_BYTES) return { ok: false, message: TOO_LARGE };
      const asset = await assetFor(file.name, file.type, bytes);
      await deps.putBytes(asset, bytes);
      assets.push(asset);
    }
    const targetGone = image && (session.sheetId !== sheetId || !session.kernel.getNode(sheetId, nodeId));
    if (!deps.canEdit() || targetGone) return { ok: false, message: texts.lost };
    const commands: Command[] = assets.map((asset) => ({ type: 'asset.attach', sheetId, nodeId, asset }));
    const result = session.applyBatch(commands);
    if (!result.ok) return { ok: false, message: result.message };
    if (!(await deps.waitForSave())) return { ok: false, message: texts.unsaved };
    return { ok: true, message: texts.done(assets.length) };
  } catch (error) {
    return { ok: false, message: error instanceof Error && error.message ? error.message : texts.failed };
  }
}

/** Stores files and attaches them to a topic in one undo step, then waits for the local save. */
export function attachFiles(session: EditorSession, nodeId: string, files: readonly PickedFile[], deps: AttachmentDeps): Promise<AttachOutcome> {
  return runFlow(session, nodeId, files, deps, FILE_TEXTS, false);
}

/** Images pasted into a topic title; one paste at a time per session. */
export class ImagePaste {
  private busy = false;

  async paste(session: EditorSession, nodeId: string, files: readonly PickedFile[], deps: AttachmentDeps): Promise<AttachOutcome> {
    if (session.readOnly || !deps.canEdit()) return { ok: false, message: '只读：没有编辑权限' };
    if (files.some((file) => !PASTABLE_IMAGES.has(file.type))) return { ok: false, message: '仅支持粘贴 PNG、JPEG、GIF 或 WebP 图片' };
    if (this.busy) return { ok: false, message: '图片正在保存，请稍候' };
    this.busy = true;
    try {
      return await runFlow(session, nodeId, files, deps, IMAGE_TEXTS, true);
    } finally {
      this.busy = false;
    }
  }
}
