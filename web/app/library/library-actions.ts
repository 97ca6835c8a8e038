// What the library does to documents and the shelf: rename, duplicate, pin, the group actions and
// delete. Each answers null when it worked or the one line the library shows when it did not; a
// failure leaves the library as it was.

import { formatTimestamp, type Document } from '../../model/index';
import {
  assignDocument,
  createGroup,
  dissolveGroup,
  documentGroup,
  duplicateDocument,
  isPinned,
  removeDocuments,
  renameGroup,
  setPinned,
  stampOpened,
  type DocumentRepository,
  type ShelfChange,
  type ShelfStorage,
  type Shelf,
} from '../../persistence/index';
import { sampleDocument } from '../../samples/index';

/** The library's failure texts. */
export const LIBRARY_MESSAGES = {
  duplicateUnreadable: '原文档无法读取，未创建副本',
  duplicateFailed: '复制失败，请重试',
  renameUnsaved: '新名称尚未保存，请重试保存',
  renameFailed: '重命名失败，请重试',
  deleteFailed: '未能删除本机文档，请重试。',
} as const;

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** The library's actions over one repository and one shelf. */
export class LibraryActions {
  constructor(
    private readonly repository: DocumentRepository,
    private readonly shelves: ShelfStorage,
    private readonly now: () => number = Date.now,
  ) {}

  private async change<T extends object>(change: (shelf: Shelf) => ShelfChange<T>): Promise<string | null> {
    const outcome = await this.shelves.apply(change);
    return outcome.ok ? null : outcome.message;
  }

  private edit(change: (shelf: Shelf, now: number) => Shelf): Promise<string | null> {
    return this.change((shelf) => ({ ok: true, shelf: change(shelf, this.now()) }));
  }

  /** Notes that the document was opened (a lost stamp only changes the order). */
  noteOpened(documentId: string): void {
    void this.edit((shelf, now) => stampOpened(shelf, documentId, now)).catch(() => undefined);
  }

  /** Pins an unpinned document, unpins a pinned one. */
  togglePin(documentId: string): Promise<string | null> {
    return this.edit((shelf, now) => setPinned(shelf, documentId, !isPinned(shelf, documentId), now));
  }

  /** Moves the document into a live group, or out of its group with null. */
  moveToGroup(documentId: string, groupId: string | null): Promise<string | null> {
    return this.edit((shelf, now) => assignDocument(shelf, documentId, groupId, now));
  }

  /** Creates a group; with a document, moves it in too. */
  createGroup(name: string, documentId?: string): Promise<string | null> {
    return this.change((shelf) => {
      const now = this.now();
      const created = createGroup(shelf, name, now);
      if (!created.ok || documentId === undefined) return created;
      return { ...created, shelf: assignDocument(created.shelf, documentId, created.collection.id, now) };
    });
  }

  /** Renames a live group. */
  renameGroup(groupId: string, name: string): Promise<string | null> {
    return this.change((shelf) => renameGroup(shelf, groupId, name, this.now()));
  }

  /** Dissolves a live group; its documents move to no group. */
  dissolveGroup(groupId: string): Promise<string | null> {
    return this.change((shelf) => dissolveGroup(shelf, groupId, this.now()));
  }

  /** Renames the document; an empty name is ignored. */
  async rename(documentId: string, title: string): Promise<string | null> {
    const trimmed = title.trim();
    if (trimmed === '') return null;
    try {
      await this.repository.update(documentId, (document) => ({ ...document, title: trimmed, updatedAt: formatTimestamp(this.now()) }));
      return null;
    } catch (error) {
      const code = (error as { code?: unknown }).code;
      return code === 'STORAGE_WRITE_FAILED' || code === 'VERSION_CONFLICT' ? LIBRARY_MESSAGES.renameUnsaved : messageOf(error, LIBRARY_MESSAGES.renameFailed);
    }
  }

  /** Copies the document into a new one in the original's group (or the group being viewed); answers the failure line or null. */
  async duplicate(documentId: string, viewedGroup: string | null): Promise<string | null> {
    let original: Document | null;
    try {
      original = (await this.repository.load(documentId)) ?? sampleDocument(documentId);
    } catch {
      original = null;
    }
    if (!original) return LIBRARY_MESSAGES.duplicateUnreadable;
    try {
      const copy = duplicateDocument(original, { now: this.now() });
      const saved = await this.repository.trySave(copy);
      if (!saved.ok) return messageOf(saved.error, LIBRARY_MESSAGES.duplicateFailed);
      const group = documentGroup(this.shelves.shelf, documentId)?.id ?? viewedGroup;
      if (group !== null) await this.moveToGroup(copy.documentId, group);
      return null;
    } catch (error) {
      return messageOf(error, LIBRARY_MESSAGES.duplicateFailed);
    }
  }

  /** Deletes the document on this machine and forgets its shelf record. */
  async remove(documentId: string): Promise<string | null> {
    try {
      const removed = await this.repository.remove(documentId);
      if (!removed && this.repository.list().some((entry) => entry.documentId === documentId)) return LIBRARY_MESSAGES.deleteFailed;
    } catch (error) {
      return messageOf(error, LIBRARY_MESSAGES.deleteFailed);
    }
    await this.change((shelf) => ({ ok: true, shelf: removeDocuments(shelf, (record) => record.documentId === documentId) }));
    return null;
  }
}
