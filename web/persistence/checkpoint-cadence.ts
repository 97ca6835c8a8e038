// How often the editing saves of a window follow their append with a full checkpoint. Exporting and
// storing the whole state costs as much as the document is large, while a keystroke's record is a
// few bytes; so a checkpoint follows every 64th append or the first append 2 s after the last
// checkpoint, and a flush writes one for whatever is still owed. Loading replays the records after
// the checkpoint, so a lagging checkpoint only makes a load replay a longer tail.

/** Appends after the last checkpoint at which the next one is due. */
export const CHECKPOINT_EVERY_APPENDS = 64;
/** Milliseconds after the last checkpoint at which the next one is due. */
export const CHECKPOINT_EVERY_MS = 2000;

/** The last checkpoint this window wrote for a document, and whether later appends lack one. */
interface CheckpointMark {
  sequence: number;
  at: number;
  /** This window appended records after that checkpoint. */
  owed: boolean;
}

/** The checkpoints one window wrote, per document. */
export class CheckpointCadence {
  private readonly marks = new Map<string, CheckpointMark>();

  /**
   * Whether an append at `sequence` should be followed by a checkpoint: always when this window
   * wrote none for the document yet, else once the log or the time since the last one is long enough.
   */
  due(documentId: string, sequence: number, now: number): boolean {
    const mark = this.marks.get(documentId);
    return !mark || sequence - mark.sequence >= CHECKPOINT_EVERY_APPENDS || now - mark.at >= CHECKPOINT_EVERY_MS;
  }

  /** Notes a checkpoint this window wrote at `sequence` (an older one than the last changes nothing). */
  checkpointed(documentId: string, sequence: number, now: number): void {
    const mark = this.marks.get(documentId);
    if (!mark || sequence >= mark.sequence) this.marks.set(documentId, { sequence, at: now, owed: false });
  }

  /** Notes an append at `sequence` that no checkpoint followed. */
  appended(documentId: string, sequence: number): void {
    const mark = this.marks.get(documentId);
    if (mark && sequence > mark.sequence) mark.owed = true;
  }

  /** Whether this window appended records that no checkpoint of its own covers yet. */
  owes(documentId: string): boolean {
    return this.marks.get(documentId)?.owed === true;
  }

  /** Forgets the document (it was deleted here). */
  forget(documentId: string): void {
    this.marks.delete(documentId);
  }
}
