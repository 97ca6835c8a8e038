// The journal of local history: every command batch, projection write, undo group mark and import
// since the last history reset, with the room rules that bound it.

const JOURNAL_BYTES = 67_108_864;
const JOURNAL_ENTRIES = 1000;
/** The deepest local undo: older entries are dropped. */
export const UNDO_ENTRIES = 1000;
/** Past these, an undo or redo rolls the history over. */
const UNDO_ROLL_ENTRIES = 1128;
const UNDO_ROLL_BYTES = 67_141_632;
/** Journal bytes counted for a mark without payload: group begin or end, undo, redo. */
export const GROUP_MARK_BYTES = 128;

/** What a journal entry records. */
export type JournalKind = 'command' | 'projection' | 'group-begin' | 'group-end' | 'import' | 'undo' | 'redo';

/** One journalled write or mark, with the room it takes. */
export interface JournalEntry {
  kind: JournalKind;
  bytes: number;
  slots: number;
  /** Commands, projection documents, recorded timestamps or imported bytes. */
  payload?: unknown;
  /** For projection writes: whether the write was recorded in local history. */
  undoable?: boolean;
}

/** Size of a command or projection entry: its JSON text counted generously. */
export function writeEntrySize(payload: unknown): number {
  return JSON.stringify(payload).length * 16 + 1024;
}

/** The journal of local history with its room accounting. */
export class HistoryJournal {
  private items: JournalEntry[] = [];
  private usedBytes = 0;
  private usedSlots = 0;

  get entries(): number {
    return this.usedSlots;
  }
  get bytes(): number {
    return this.usedBytes;
  }
  get length(): number {
    return this.items.length;
  }
  entryAt(index: number): JournalEntry | undefined {
    return this.items[index];
  }
  /** The first `length` entries, oldest first. */
  prefix(length: number): JournalEntry[] {
    return this.items.slice(0, length);
  }

  fits(bytes: number, slots: number): boolean {
    return this.usedBytes + bytes + 256 <= JOURNAL_BYTES && this.usedSlots + slots + 1 <= JOURNAL_ENTRIES;
  }

  append(entry: JournalEntry): void {
    this.items.push(entry);
    this.usedBytes += entry.bytes;
    this.usedSlots += entry.slots;
  }

  /** Whether a save should roll the history over: three quarters of either capacity used. */
  wantsRollAfterSave(): boolean {
    return this.usedSlots * 4 >= JOURNAL_ENTRIES * 3 || this.usedBytes * 4 >= JOURNAL_BYTES * 3;
  }

  wantsRollAfterUndo(): boolean {
    return this.usedSlots > UNDO_ROLL_ENTRIES || this.usedBytes > UNDO_ROLL_BYTES;
  }

  clear(): void {
    this.replace([]);
  }

  /** Puts back entries taken with `prefix` (after their effects were rebuilt). */
  replace(entries: readonly JournalEntry[]): void {
    this.items = entries.slice();
    this.usedBytes = entries.reduce((sum, entry) => sum + entry.bytes, 0);
    this.usedSlots = entries.reduce((sum, entry) => sum + entry.slots, 0);
  }
}
