// Copy, cut and paste of branches through the system clipboard, with two fall-backs: a copy in
// memory for this page and one under a local key that survives restarts.

import type { Command, Document } from '../model';
import type { ParsedClipboard } from './clipboard-format';
import { CLIPBOARD_EMPTY, CLIPBOARD_PREFIX, parseClipboardText, serialiseBranches, topBranches } from './clipboard-format';
import type { EditorSession, EditResult } from './editor-session';
import type { KeyValueStore } from './keymap-preference';
import type { AttachOutcome, PickedFile } from './attachments';
import { planBranchPaste, planTextPaste } from './paste-plan';

/**
 * From this many topics on, a paste holds the window for a noticeable moment (200 ms or more: a
 * paste written with Loro's undo manager costs about 0.6 ms a topic on a slow machine), so the
 * window says it is pasting before the write starts.
 */
export const LONG_PASTE_TOPICS = 300;

/** The storage key of the copy that survives restarts. */
export const CLIPBOARD_RECOVERY_KEY = 'nodera.clipboard-recovery.v1';

/** The system clipboard calls used; the page hands in the browser's. */
export interface SystemClipboard {
  /** `plainText` is the one-topic-per-line form, for clipboards that can carry both. */
  writeText(text: string, plainText?: string): Promise<void>;
  readText(): Promise<string>;
  /** The images the clipboard holds, where the browser lets the page read them. */
  readImages?(): Promise<PickedFile[]>;
}

/** How a copy, cut or paste went: the status message and the topics to select. */
export type ClipboardOutcome = { ok: true; message: string; selectIds?: string[] } | { ok: false; message: string };

/** Where a copy landed. */
interface Stored {
  system: boolean;
  recovery: boolean;
}

/** Where copies go and how a lossy paste is confirmed. */
export interface ClipboardServiceOptions {
  system?: SystemClipboard;
  store?: KeyValueStore;
  /** Asked before a paste that leaves relations behind; answers whether to go on. */
  confirmOmittedRelations?: (count: number) => Promise<boolean>;
  /** Shows that a long paste is under way; resolves once that is on screen, before the write. */
  showPasting?: (message: string) => Promise<void>;
  /** Adds pasted images to a topic; without it a paste reads only text. */
  pastePictures?: (session: EditorSession, nodeId: string, files: readonly PickedFile[]) => Promise<AttachOutcome>;
}

/** Copy, cut and paste of branches for one window, with its two fall-backs. */
export class ClipboardService {
  private memory: string | null = null;
  private lastSystemWriteFailed = false;

  constructor(private readonly options: ClipboardServiceOptions = {}) {}

  private async store(text: string, plainText: string): Promise<Stored> {
    this.memory = text;
    let system = false;
    try {
      if (this.options.system) {
        await this.options.system.writeText(text, plainText);
        system = true;
      }
    } catch {
      system = false;
    }
    this.lastSystemWriteFailed = !system;
    let recovery = false;
    if (text.startsWith(CLIPBOARD_PREFIX)) {
      try {
        this.options.store?.setItem(CLIPBOARD_RECOVERY_KEY, text);
        recovery = this.options.store !== undefined && this.options.store.getItem(CLIPBOARD_RECOVERY_KEY) === text;
      } catch {
        recovery = false;
      }
    }
    return { system, recovery };
  }

  async copy(session: EditorSession, ids: readonly string[]): Promise<ClipboardOutcome> {
    const document = session.document;
    const tops = topBranches(document, session.sheetId, ids, true);
    if (tops.length === 0) return { ok: false, message: '没有可复制的节点' };
    const copied = serialiseBranches(document, session.sheetId, tops);
    if (!copied.ok) return copied;
    const where = await this.store(copied.text, copied.plainText);
    if (where.system) return { ok: true, message: `已复制 ${copied.branchCount} 个分支` };
    if (where.recovery) return { ok: true, message: '已保留在应用内剪贴板，可在青藤思维图粘贴；系统复制未获允许' };
    return { ok: true, message: '仅保留在当前页面，可在青藤思维图粘贴；关闭页面会丢失' };
  }

  async cut(session: EditorSession, ids: readonly string[]): Promise<ClipboardOutcome> {
    const document = session.document;
    const sheetId = session.sheetId;
    const tops = topBranches(document, sheetId, ids, false);
    if (tops.length === 0) {
      const onlyRoot = ids.length > 0 && ids.every((id) => id === session.sheet.rootNodeId);
      return { ok: false, message: onlyRoot ? '根节点不能剪切' : '没有可复制的节点' };
    }
    const copied = serialiseBranches(document, sheetId, tops);
    if (!copied.ok) return copied;
    const version = session.kernel.version;
    const where = await this.store(copied.text, copied.plainText);
    if (!where.system && !where.recovery) {
      return { ok: false, message: '无法可靠保存剪切内容，原分支未删除。请允许复制或使用移动命令。' };
    }
    if (session.kernel.version !== version || session.sheetId !== sheetId || session.document.documentId !== document.documentId) {
      return { ok: false, message: '复制期间内容已更新，原分支未删除，请重新剪切。' };
    }
    const removed = session.deleteNodes(tops);
    if (!removed.ok) return { ok: false, message: removed.message };
    const message = where.system ? '已剪切完整分支，可粘贴或撤销' : '已剪切到本机恢复剪贴板，可在青藤思维图粘贴或撤销';
    return { ok: true, message, selectIds: removed.focusNodeId ? [removed.focusNodeId] : [] };
  }

  /** Reads the system clipboard unless the last write to it failed; then memory, then the key. */
  private async readForPaste(): Promise<string> {
    if (!this.lastSystemWriteFailed && this.options.system) {
      try {
        const text = await this.options.system.readText();
        if (text) return text;
      } catch {
        // Reading may be refused; the page's own copies still serve.
      }
    }
    if (this.memory) return this.memory;
    return this.readRecovery() ?? '';
  }

  private readRecovery(): string | null {
    try {
      return this.options.store?.getItem(CLIPBOARD_RECOVERY_KEY) ?? null;
    } catch {
      return null;
    }
  }

  /** Pastes what the clipboard holds: images onto the topic when it holds any, else branches or text under it. */
  async paste(session: EditorSession, targetId: string): Promise<ClipboardOutcome> {
    const images = await this.readImages();
    if (images.length > 0) return this.pastePictures(session, targetId, images);
    return this.pasteText(session, targetId, await this.readForPaste());
  }

  /** Adds images pasted by other means (a paste event while a title is typed) to a topic. */
  pastePictures(session: EditorSession, targetId: string, images: readonly PickedFile[]): Promise<ClipboardOutcome> {
    if (!this.options.pastePictures) return Promise.resolve({ ok: false, message: '此窗口不能保存图片' });
    return this.options.pastePictures(session, targetId, images);
  }

  private async readImages(): Promise<PickedFile[]> {
    if (!this.options.pastePictures || !this.options.system?.readImages) return [];
    try {
      return await this.options.system.readImages();
    } catch {
      // Reading may be refused or unsupported; text may still be there.
      return [];
    }
  }

  /** Pastes what the last copy left under the local key (or in memory, when that is a branch copy). */
  async pasteRecovery(session: EditorSession, targetId: string): Promise<ClipboardOutcome> {
    const recovery = this.readRecovery();
    const text = recovery ?? (this.memory?.startsWith(CLIPBOARD_PREFIX) ? this.memory : '');
    return this.pasteText(session, targetId, text);
  }

  async pasteText(session: EditorSession, targetId: string, text: string): Promise<ClipboardOutcome> {
    if (!text) return { ok: false, message: CLIPBOARD_EMPTY };
    const parsed: ParsedClipboard = parseClipboardText(text);
    if (!parsed.ok) return parsed;
    const document: Document = session.document;
    if (!session.kernel.getNode(session.sheetId, targetId)) return { ok: false, message: '粘贴目标已不存在' };
    const plan =
      parsed.kind === 'branches'
        ? planBranchPaste(document, session.sheetId, targetId, parsed.records, sessionIds(session))
        : planTextPaste(session.sheetId, targetId, parsed.topics, sessionIds(session));
    if (!plan.ok) return plan;
    if (plan.omittedRelations > 0 && this.options.confirmOmittedRelations) {
      const version = session.kernel.version;
      const go = await this.options.confirmOmittedRelations(plan.omittedRelations);
      if (!go) return { ok: false, message: '未粘贴任何内容' };
      if (session.kernel.version !== version) return this.pasteText(session, targetId, text);
    }
    const topics = pastedTopics(plan.commands);
    if (topics >= LONG_PASTE_TOPICS && this.options.showPasting) {
      const version = session.kernel.version;
      await this.options.showPasting(`正在粘贴 ${topics} 个主题…`);
      if (session.kernel.version !== version) return this.pasteText(session, targetId, text);
    }
    const result: EditResult = session.applyBatch(plan.commands);
    if (!result.ok) return { ok: false, message: `未粘贴任何内容：${result.message}` };
    const message =
      plan.omittedRelations > 0
        ? `已粘贴；${plan.omittedRelations} 条指向范围外的关系未迁移，请核对`
        : '已粘贴完整分支，可一次撤销';
    return { ok: true, message, selectIds: plan.topIds };
  }
}

/** How many topics a paste batch inserts. */
function pastedTopics(commands: readonly Command[]): number {
  let topics = 0;
  for (const command of commands) if (command.type === 'node.restoreSubtree') topics += command.nodes.length;
  return topics;
}

function sessionIds(session: EditorSession) {
  return session.idGenerator;
}
