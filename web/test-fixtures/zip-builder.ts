// A raw ZIP writer for tests: every header field can be set by hand, so that tests can build the
// damaged and hostile archives no well-behaved writer makes. Also a plain reader of what it and
// other writers produce, used to check written packages entry by entry.

import { deflateSync, inflateSync } from 'fflate';
import { crc32 } from '../formats/index';

/** One entry to write, with any header field overridden. */
export interface RawEntry {
  name: string | Uint8Array;
  data?: Uint8Array;
  /** Stored (0) or DEFLATE (8, the default); other numbers are written as given. */
  method?: number;
  flags?: number;
  crc?: number;
  /** Declared uncompressed size (defaults to the data's length). */
  size?: number;
  /** Declared compressed size (defaults to the compressed data's length). */
  compressedSize?: number;
  versionMadeBy?: number;
  externalAttributes?: number;
  extra?: Uint8Array;
  /** The bytes written as the entry's body instead of the (compressed) data. */
  body?: Uint8Array;
  /** Overrides the local-header offset written in the central directory. */
  localOffset?: number;
}

/** Overrides of the end-of-central-directory record. */
export interface RawEnd {
  totalEntries?: number;
  entriesOnDisk?: number;
  directorySize?: number;
  directoryOffset?: number;
  comment?: Uint8Array;
}

function le(bytes: number[], value: number, size: 2 | 4): void {
  for (let i = 0; i < size; i += 1) bytes.push((value >>> (8 * i)) & 0xff);
}

/** Writes an archive from raw entries (plus any trailing bytes after the end record). */
export function buildZip(entries: readonly RawEntry[], end: RawEnd = {}, trailing: Uint8Array = new Uint8Array()): Uint8Array {
  const locals: number[] = [];
  const central: number[] = [];
  for (const entry of entries) {
    const name = typeof entry.name === 'string' ? new TextEncoder().encode(entry.name) : entry.name;
    const data = entry.data ?? new Uint8Array();
    const method = entry.method ?? 8;
    const body = entry.body ?? (method === 8 ? deflateSync(data) : data);
    const crc = entry.crc ?? crc32(data);
    const flags = entry.flags ?? 0;
    const size = entry.size ?? data.length;
    const compressedSize = entry.compressedSize ?? body.length;
    const extra = entry.extra ?? new Uint8Array();
    const offset = locals.length;
    le(locals, 0x04034b50, 4);
    le(locals, 20, 2);
    le(locals, flags, 2);
    le(locals, method, 2);
    le(locals, 0, 4);
    le(locals, crc, 4);
    le(locals, compressedSize, 4);
    le(locals, size, 4);
    le(locals, name.length, 2);
    le(locals, 0, 2);
    locals.push(...name, ...body);
    le(central, 0x02014b50, 4);
    le(central, entry.versionMadeBy ?? 20, 2);
    le(central, 20, 2);
    le(central, flags, 2);
    le(central, method, 2);
    le(central, 0, 4);
    le(central, crc, 4);
    le(central, compressedSize, 4);
    le(central, size, 4);
    le(central, name.length, 2);
    le(central, extra.length, 2);
    le(central, 0, 2);
    le(central, 0, 2);
    le(central, 0, 2);
    le(central, entry.externalAttributes ?? 0, 4);
    le(central, entry.localOffset ?? offset, 4);
    central.push(...name, ...extra);
  }
  const record: number[] = [];
  const comment = end.comment ?? new Uint8Array();
  le(record, 0x06054b50, 4);
  le(record, 0, 2);
  le(record, 0, 2);
  le(record, end.entriesOnDisk ?? end.totalEntries ?? entries.length, 2);
  le(record, end.totalEntries ?? entries.length, 2);
  le(record, end.directorySize ?? central.length, 4);
  le(record, end.directoryOffset ?? locals.length, 4);
  le(record, comment.length, 2);
  const out = new Uint8Array(locals.length + central.length + record.length + comment.length + trailing.length);
  out.set(locals, 0);
  out.set(central, locals.length);
  out.set(record, locals.length + central.length);
  out.set(comment, locals.length + central.length + record.length);
  out.set(trailing, out.length - trailing.length);
  return out;
}

/** One entry as a plain reader sees it: name, method and the uncompressed bytes. */
export interface ReadEntry {
  name: string;
  method: number;
  flags: number;
  data: Uint8Array;
}

/** Reads every entry of a well-formed archive through its central directory, without any checks. */
export function readZipEntries(bytes: Uint8Array): ReadEntry[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = bytes.length - 22;
  while (view.getUint32(end, true) !== 0x06054b50) end -= 1;
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const entries: ReadEntry[] = [];
  for (let i = 0; i < count; i += 1) {
    const flags = view.getUint16(at + 8, true);
    const method = view.getUint16(at + 10, true);
    const compressedSize = view.getUint32(at + 20, true);
    const nameLength = view.getUint16(at + 28, true);
    const extraLength = view.getUint16(at + 30, true);
    const commentLength = view.getUint16(at + 32, true);
    const local = view.getUint32(at + 42, true);
    const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
    const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    const body = bytes.subarray(start, start + compressedSize);
    entries.push({ name, method, flags, data: method === 8 ? inflateSync(body) : body.slice() });
    at += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}
