// The field-wise diff writer: writes a JSON record into a CRDT map touching only what changed, so
// that concurrent edits of different fields, list elements or characters of a title all merge.

import type { Container, LoroMap, LoroMovableList, LoroText } from 'loro-crdt';
import type { JsonValue } from '../model/index';
import { isPlainObject, jsonEqual } from '../model/index';
import { TEXT_KEYS } from './container-names';
import { loro } from './loro-runtime';

type JsonRecord = { [key: string]: JsonValue };

function asContainer(value: unknown): Container | undefined {
  return loro().isContainer(value) ? (value as Container) : undefined;
}

/**
 * Writes `next` into `map`. `previous` is the map's current content as JSON when the caller
 * already knows it (the cached projection); otherwise the map is read.
 */
export function writeRecord(map: LoroMap, next: Readonly<Record<string, JsonValue | undefined>>, previous?: Readonly<Record<string, unknown>>): void {
  const before = previous ?? (map.toJSON() as Record<string, unknown>);
  for (const key of Object.keys(before).sort()) {
    if (next[key] === undefined) map.delete(key);
  }
  // A record written into a map known to be empty needs no look at what is there.
  const fresh = previous !== undefined && Object.keys(previous).length === 0;
  for (const key of Object.keys(next).sort()) {
    const value = next[key];
    if (value === undefined) continue;
    if (Object.prototype.hasOwnProperty.call(before, key) && jsonEqual(before[key], value)) continue;
    writeField(map, key, value, fresh);
  }
}

/** Writes one value under `key`, replacing a value of another container kind first. */
export function writeField(map: LoroMap, key: string, value: JsonValue, fresh = false): void {
  const current = fresh ? undefined : (map.get(key) as unknown);
  const container = asContainer(current);
  if (Array.isArray(value)) {
    if (current !== undefined && container?.kind() !== 'MovableList') map.delete(key);
    reconcileList(map.ensureMergeableMovableList(key), value);
  } else if (isPlainObject(value)) {
    if (current !== undefined && container?.kind() !== 'Map') map.delete(key);
    const child = map.ensureMergeableMap(key);
    writeRecord(child, value as JsonRecord, fresh ? {} : undefined);
  } else if (typeof value === 'string' && TEXT_KEYS.has(key)) {
    if (current !== undefined && container?.kind() !== 'Text') map.delete(key);
    const text = map.ensureMergeableText(key);
    if (fresh) {
      if (value !== '') text.insert(0, value);
    } else writeText(text, value);
  } else {
    if (container) map.delete(key);
    map.set(key, value);
  }
}

/** Sets a text container to `value`, as a character diff so that concurrent edits merge. */
export function writeText(text: LoroText, value: string): void {
  if (text.toString() !== value) text.update(value);
}

/** Identity of a list element: "id:" + id for records with a string id, type and value for scalars. */
function identityOf(value: unknown): string | undefined {
  if (value === null) return 'null:null';
  if (Array.isArray(value)) return undefined;
  if (typeof value === 'object') {
    const id = (value as { id?: unknown }).id;
    return typeof id === 'string' ? `id:${id}` : undefined;
  }
  return `${typeof value}:${String(value)}`;
}

function sameKind(current: unknown, value: JsonValue): boolean {
  if (Array.isArray(value)) return asContainer(current)?.kind() === 'MovableList';
  if (isPlainObject(value)) return asContainer(current)?.kind() === 'Map';
  return asContainer(current) === undefined;
}

function insertElement(list: LoroMovableList, index: number, value: JsonValue): void {
  const { LoroMap: MapCtor, LoroMovableList: ListCtor } = loro();
  if (Array.isArray(value)) reconcileList(list.insertContainer(index, new ListCtor()), value);
  else if (isPlainObject(value)) writeRecord(list.insertContainer(index, new MapCtor()), value as JsonRecord, {});
  else list.insert(index, value);
}

function updateElement(list: LoroMovableList, index: number, current: unknown, value: JsonValue): void {
  const { LoroMap: MapCtor, LoroMovableList: ListCtor } = loro();
  const container = asContainer(current);
  if (Array.isArray(value)) {
    if (container?.kind() === 'MovableList') reconcileList(container as LoroMovableList, value);
    else reconcileList(list.setContainer(index, new ListCtor()), value);
  } else if (isPlainObject(value)) {
    if (container?.kind() === 'Map') writeRecord(container as LoroMap, value as JsonRecord);
    else writeRecord(list.setContainer(index, new MapCtor()), value as JsonRecord, {});
  } else if (container || current !== value) {
    list.set(index, value);
  }
}

/**
 * Reconciles a movable list with `next` element by element: an element found later is moved into
 * place, a missing one inserted, a changed one updated in place or replaced, surplus ones deleted.
 */
export function reconcileList(list: LoroMovableList, next: readonly JsonValue[]): void {
  const currentJson = list.toJSON() as unknown[];
  const ids = currentJson.map(identityOf);
  const wanted = new Map<string, number>();
  for (let i = 0; i < next.length; i++) {
    const id = identityOf(next[i]);
    if (id !== undefined) wanted.set(id, (wanted.get(id) ?? 0) + 1);
  }
  for (let i = 0; i < next.length; i++) {
    const value = next[i]!;
    const want = identityOf(value);
    if (want !== undefined) wanted.set(want, wanted.get(want)! - 1);
    if (i < ids.length && want !== undefined && ids[i] === want) {
      if (!jsonEqual(currentJson[i], value)) updateElement(list, i, list.get(i), value);
      continue;
    }
    const later = want === undefined ? -1 : ids.indexOf(want, i + 1);
    if (later >= 0) {
      list.move(later, i);
      ids.splice(i, 0, ...ids.splice(later, 1));
      currentJson.splice(i, 0, ...currentJson.splice(later, 1));
      if (!jsonEqual(currentJson[i], value)) updateElement(list, i, list.get(i), value);
      continue;
    }
    const here = ids[i];
    const hereStillWanted = here !== undefined && (wanted.get(here) ?? 0) > 0;
    if (i < ids.length && !hereStillWanted && (want === undefined || !isPlainObject(value)) && sameKind(list.get(i), value)) {
      // The element here is not needed any more: update it in place or replace it.
      if (!jsonEqual(currentJson[i], value)) updateElement(list, i, list.get(i), value);
      ids[i] = want;
      currentJson[i] = value;
      continue;
    }
    insertElement(list, i, value);
    ids.splice(i, 0, want);
    currentJson.splice(i, 0, value);
  }
  if (ids.length > next.length) list.delete(next.length, ids.length - next.length);
}
