// A journal of the writes made while a command or a batch runs. It lets the kernel mutate its
// state in place (so a command that touches one topic costs the same on any document size), undo
// every write when a command is refused, and tell whether the writes left everything as it was.

import { jsonEqual } from './json-data';

type Slot =
  | { kind: 'field'; target: object; key: string; had: boolean; value: unknown }
  | { kind: 'map'; target: Map<string, unknown>; key: string; had: boolean; value: unknown }
  | { kind: 'set'; target: Set<string>; key: string; had: boolean; value: undefined };

/** The journal of the writes of one command or batch: undoes them on refusal and tells whether anything changed. */
export class Transaction {
  private readonly journal: Slot[] = [];
  /**
   * The first recorded state of each touched slot: what the slot held before the transaction.
   * Kept only when the caller will ask whether anything changed.
   */
  private readonly firstStates: Map<object, Map<string, Slot>> | undefined;

  /** Records made during the transaction; see isUnchanged. */
  private readonly created = new Set<object>();

  constructor(options: { trackChanges?: boolean } = {}) {
    this.firstStates = options.trackChanges ? new Map() : undefined;
  }

  /**
   * Notes a record made during the transaction (before it is first stored). Its own fields are
   * left out of the change test: if it is still stored at the end, the slot holding it reports
   * the change; if it is gone, its fields no longer matter.
   */
  markCreated(record: object): void {
    if (this.firstStates) this.created.add(record);
  }

  private record(slot: Slot): void {
    this.journal.push(slot);
    if (!this.firstStates) return;
    let byKey = this.firstStates.get(slot.target);
    if (!byKey) {
      byKey = new Map();
      this.firstStates.set(slot.target, byKey);
    }
    if (!byKey.has(slot.key)) byKey.set(slot.key, slot);
  }

  /** Sets (or, with undefined, deletes) an own property. */
  set<T extends object, K extends keyof T & string>(target: T, key: K, value: T[K] | undefined): void {
    const record = target as Record<string, unknown>;
    const had = Object.prototype.hasOwnProperty.call(target, key);
    this.record({ kind: 'field', target, key, had, value: had ? record[key] : undefined });
    if (value === undefined) delete record[key];
    else record[key] = value;
  }

  mapSet<V>(map: Map<string, V>, key: string, value: V): void {
    const had = map.has(key);
    this.record({ kind: 'map', target: map as Map<string, unknown>, key, had, value: map.get(key) });
    map.set(key, value);
  }

  mapDelete<V>(map: Map<string, V>, key: string): void {
    if (!map.has(key)) return;
    this.record({ kind: 'map', target: map as Map<string, unknown>, key, had: true, value: map.get(key) });
    map.delete(key);
  }

  setAdd(set: Set<string>, key: string): void {
    if (set.has(key)) return;
    this.record({ kind: 'set', target: set, key, had: false, value: undefined });
    set.add(key);
  }

  setDelete(set: Set<string>, key: string): void {
    if (!set.has(key)) return;
    this.record({ kind: 'set', target: set, key, had: true, value: undefined });
    set.delete(key);
  }

  /** Undoes every write, newest first. */
  rollback(): void {
    for (let i = this.journal.length - 1; i >= 0; i -= 1) {
      const slot = this.journal[i]!;
      if (slot.kind === 'field') {
        const record = slot.target as Record<string, unknown>;
        if (slot.had) record[slot.key] = slot.value;
        else delete record[slot.key];
      } else if (slot.kind === 'map') {
        if (slot.had) slot.target.set(slot.key, slot.value);
        else slot.target.delete(slot.key);
      } else if (slot.had) {
        slot.target.add(slot.key);
      } else {
        slot.target.delete(slot.key);
      }
    }
    this.journal.length = 0;
    this.firstStates?.clear();
    this.created.clear();
  }

  /**
   * True when every touched slot holds what it held before, apart from the slots `ignore` names.
   * Records are compared as data; containers such as maps only by identity, which can report a
   * change that is none but never the reverse.
   */
  isUnchanged(ignore?: (target: object, key: string) => boolean): boolean {
    if (!this.firstStates) throw new Error('Transaction was not asked to track changes');
    for (const byKey of this.firstStates.values()) {
      for (const slot of byKey.values()) {
        if (ignore?.(slot.target, slot.key)) continue;
        if (slot.kind === 'field' && this.created.has(slot.target)) continue;
        if (!slotUnchanged(slot)) return false;
      }
    }
    return true;
  }
}

function slotUnchanged(slot: Slot): boolean {
  switch (slot.kind) {
    case 'field': {
      const has = Object.prototype.hasOwnProperty.call(slot.target, slot.key);
      if (has !== slot.had) return false;
      return !has || jsonEqual((slot.target as Record<string, unknown>)[slot.key], slot.value);
    }
    case 'map':
      if (slot.target.has(slot.key) !== slot.had) return false;
      return !slot.had || jsonEqual(slot.target.get(slot.key), slot.value);
    case 'set':
      return slot.target.has(slot.key) === slot.had;
  }
}
