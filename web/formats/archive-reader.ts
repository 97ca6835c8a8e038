// The hardened ZIP reader shared by the package reader and the XMind importer. It walks the central
// directory itself (names, sizes, flags, offsets, path safety) and uses fflate only to inflate
// DEFLATE data, fed 16 KiB at a time so that output past an entry's declared size is counted and
// refused, never kept. Every limit is checked before any entry is inflated.

import { Inflate } from 'fflate';
import { Crc32, crc32 } from './crc32';
import type { ArchiveLimits } from './import-limits';

/** The codes an archive can be refused with. */
export type ArchiveErrorCode =
  | 'archive-corrupt'
  | 'source-too-large'
  | 'archive-too-many-entries'
  | 'archive-duplicate-path'
  | 'archive-unsafe-path'
  | 'archive-encrypted'
  | 'archive-too-large';

/** Why an archive was refused. */
export interface ArchiveFailure {
  ok: false;
  code: ArchiveErrorCode;
  message: string;
}

/** The file names of an archive (directories left out) and whether any file entry is encrypted. */
export type ArchiveListing = { ok: true; names: string[]; encrypted: boolean } | ArchiveFailure;

/** One extracted entry. */
export interface ArchiveEntry {
  path: string;
  data: Uint8Array;
}

/** The extracted entries, in directory order, with their total size. */
export type ArchiveExtraction = { ok: true; entries: ArchiveEntry[]; uncompressedBytes: number } | ArchiveFailure;

/** A file entry as the central directory describes it. */
interface DirectoryEntry {
  path: string;
  flags: number;
  method: number;
  crc: number;
  compressedSize: number;
  size: number;
  localOffset: number;
}

/** The file entries of an archive and where its central directory starts. */
interface ArchiveDirectory {
  entries: DirectoryEntry[];
  directoryStart: number;
}

const CORRUPT = '压缩归档损坏或格式不被支持';
const EOCD_SIGNATURE = 0x06054b50;
const CENTRAL_SIGNATURE = 0x02014b50;
const LOCAL_SIGNATURE = 0x04034b50;
const EOCD_SIZE = 22;
const CENTRAL_SIZE = 46;
const LOCAL_SIZE = 30;
const MAX_COMMENT = 65535;
const INFLATE_CHUNK = 16384;
const UNIX_HOSTS = new Set([3, 19]);
const SYMLINK_TYPE = 0xa000;

const strictUtf8 = new TextDecoder('utf-8', { fatal: true });

function fail(code: ArchiveErrorCode, message: string): ArchiveFailure {
  return { ok: false, code, message };
}

function corrupt(message = CORRUPT): ArchiveFailure {
  return fail('archive-corrupt', message);
}

function u16(bytes: Uint8Array, at: number): number {
  return bytes[at]! | (bytes[at + 1]! << 8);
}

function u32(bytes: Uint8Array, at: number): number {
  return (bytes[at]! | (bytes[at + 1]! << 8) | (bytes[at + 2]! << 16) | (bytes[at + 3]! << 24)) >>> 0;
}

function findEndRecord(bytes: Uint8Array): number {
  const last = bytes.length - EOCD_SIZE;
  const first = Math.max(0, last - MAX_COMMENT);
  for (let at = last; at >= first; at -= 1) {
    if (u32(bytes, at) === EOCD_SIGNATURE && at + EOCD_SIZE + u16(bytes, at + 20) === bytes.length) return at;
  }
  return -1;
}

function decodeName(raw: Uint8Array, utf8Flag: boolean): string | undefined {
  try {
    return strictUtf8.decode(raw);
  } catch {
    if (utf8Flag) return undefined;
    let name = '';
    for (const byte of raw) name += String.fromCharCode(byte);
    return name;
  }
}

/** Whether an archive path may be written out: relative, plain "/" parts, nothing that climbs or aliases. */
export function isSafeArchivePath(path: string): boolean {
  const checked = path.endsWith('/') ? path.slice(0, -1) : path;
  if (checked === '' || checked.startsWith('/') || checked.startsWith('\\') || /^[A-Za-z]:/.test(checked)) return false;
  if (checked.includes('\\') || checked.includes('\0')) return false;
  return checked.split('/').every((part) => part !== '' && part !== '.' && part !== '..' && part !== '__proto__');
}

/** Sizes and offset marked 0xFFFFFFFF are read from the ZIP64 extra field; undefined when it is missing or out of range. */
function zip64Values(bytes: Uint8Array, extraStart: number, extraEnd: number, wanted: number): number[] | undefined {
  let at = extraStart;
  while (at + 4 <= extraEnd) {
    const id = u16(bytes, at);
    const length = u16(bytes, at + 2);
    const body = at + 4;
    if (body + length > extraEnd) return undefined;
    if (id === 0x0001) {
      if (length < wanted * 8) return undefined;
      const values: number[] = [];
      for (let i = 0; i < wanted; i += 1) {
        const low = u32(bytes, body + i * 8);
        const high = u32(bytes, body + i * 8 + 4);
        if (high > 0x1fffff) return undefined;
        values.push(high * 0x100000000 + low);
      }
      return values;
    }
    at = body + length;
  }
  return undefined;
}

function readDirectory(bytes: Uint8Array, limits: ArchiveLimits): ArchiveDirectory | ArchiveFailure {
  if (bytes.length > limits.maxSourceBytes) {
    return fail('source-too-large', `源文件 ${bytes.length} 字节超过上限 ${limits.maxSourceBytes}`);
  }
  if (bytes.length < EOCD_SIZE) return corrupt();
  const end = findEndRecord(bytes);
  if (end < 0) return corrupt();
  const onDisk = u16(bytes, end + 8);
  const total = u16(bytes, end + 10);
  const directorySize = u32(bytes, end + 12);
  const directoryStart = u32(bytes, end + 16);
  if (u16(bytes, end + 4) !== 0 || u16(bytes, end + 6) !== 0 || onDisk !== total) return corrupt();
  if (total === 0xffff && limits.maxArchiveEntries < 0xffff) {
    return fail('archive-too-many-entries', `归档项数超过上限 ${limits.maxArchiveEntries}`);
  }
  if (total === 0xffff || directorySize === 0xffffffff || directoryStart === 0xffffffff) return corrupt();
  const directoryEnd = directoryStart + directorySize;
  if (directoryEnd > end) return corrupt();
  if (total > limits.maxArchiveEntries) {
    return fail('archive-too-many-entries', `归档项数 ${total} 超过上限 ${limits.maxArchiveEntries}`);
  }
  const entries: DirectoryEntry[] = [];
  const seen = new Set<string>();
  let at = directoryStart;
  for (let index = 0; index < total; index += 1) {
    if (at + CENTRAL_SIZE > directoryEnd || u32(bytes, at) !== CENTRAL_SIGNATURE) return corrupt();
    const nameLength = u16(bytes, at + 28);
    const extraLength = u16(bytes, at + 30);
    const commentLength = u16(bytes, at + 32);
    const nameStart = at + CENTRAL_SIZE;
    const next = nameStart + nameLength + extraLength + commentLength;
    if (next > directoryEnd) return corrupt();
    const flags = u16(bytes, at + 8);
    const path = decodeName(bytes.subarray(nameStart, nameStart + nameLength), (flags & 0x0800) !== 0);
    if (path === undefined) return corrupt();
    let compressedSize = u32(bytes, at + 20);
    let size = u32(bytes, at + 24);
    let localOffset = u32(bytes, at + 42);
    const wanted = [size, compressedSize, localOffset].filter((value) => value === 0xffffffff).length;
    if (wanted > 0) {
      const extraStart = nameStart + nameLength;
      const values = zip64Values(bytes, extraStart, extraStart + extraLength, wanted);
      if (!values) return corrupt();
      let taken = 0;
      if (size === 0xffffffff) size = values[taken++]!;
      if (compressedSize === 0xffffffff) compressedSize = values[taken++]!;
      if (localOffset === 0xffffffff) localOffset = values[taken++]!;
    }
    if (seen.has(path)) return fail('archive-duplicate-path', `归档存在重复路径 ${path}`);
    seen.add(path);
    const host = bytes[at + 5]!;
    if (UNIX_HOSTS.has(host) && ((u32(bytes, at + 38) >>> 16) & 0xf000) === SYMLINK_TYPE) {
      return fail('archive-unsafe-path', `拒绝符号链接归档条目 ${path}`);
    }
    if (!isSafeArchivePath(path)) return fail('archive-unsafe-path', `拒绝非法归档路径 ${path}`);
    if (!path.endsWith('/')) {
      entries.push({ path, flags, method: u16(bytes, at + 10), crc: u32(bytes, at + 16), compressedSize, size, localOffset });
    }
    at = next;
  }
  if (at !== directoryEnd) return corrupt();
  return { entries, directoryStart };
}

/** Lists the file names of an archive after checking its directory, without reading any entry. */
export function listArchive(bytes: Uint8Array, limits: ArchiveLimits): ArchiveListing {
  const directory = readDirectory(bytes, limits);
  if ('ok' in directory) return directory;
  return { ok: true, names: directory.entries.map((entry) => entry.path), encrypted: directory.entries.some((entry) => (entry.flags & 1) !== 0) };
}

/** Thrown out of the inflate callback to stop a stream that produced too much. */
class InflateStop {
  constructor(readonly failure: ArchiveFailure) {}
}

/**
 * A DEFLATE stream made only of stored blocks (what a compressor writes for photographs and other
 * incompressible data), copied straight out under the same checks as inflating it: the inflater,
 * fed in small pieces, copies a stored block's pending input again on every piece. Answers null
 * when any block is compressed or the stream is not well formed, and the inflater reads it instead.
 */
function copyStoredBlocks(
  bytes: Uint8Array,
  entry: DirectoryEntry,
  start: number,
  limits: ArchiveLimits,
  inflatedBefore: number,
): { data: Uint8Array; inflated: number } | ArchiveFailure | null {
  const end = start + entry.compressedSize;
  const blocks: number[] = [];
  let total = 0;
  for (let at = start; ; ) {
    if (at + 5 > end) return null;
    const header = bytes[at]!;
    const length = u16(bytes, at + 1);
    if (((header >>> 1) & 3) !== 0 || (length ^ u16(bytes, at + 3)) !== 0xffff || at + 5 + length > end) return null;
    blocks.push(at + 5, length);
    total += length;
    at += 5 + length;
    if ((header & 1) !== 0) break;
  }
  if (total !== entry.size) return corrupt();
  if (inflatedBefore + total > limits.maxUncompressedBytes) return fail('archive-too-large', `解压总量超过上限 ${limits.maxUncompressedBytes} 字节`);
  const data = new Uint8Array(entry.size);
  const crc = new Crc32();
  let produced = 0;
  for (let i = 0; i < blocks.length; i += 2) {
    const block = bytes.subarray(blocks[i]!, blocks[i]! + blocks[i + 1]!);
    data.set(block, produced);
    crc.update(block);
    produced += block.length;
  }
  return crc.digest() === entry.crc ? { data, inflated: produced } : corrupt();
}

function inflateEntry(bytes: Uint8Array, entry: DirectoryEntry, start: number, limits: ArchiveLimits, inflatedBefore: number): { data: Uint8Array; inflated: number } | ArchiveFailure {
  const stored = copyStoredBlocks(bytes, entry, start, limits, inflatedBefore);
  if (stored !== null) return stored;
  const data = new Uint8Array(entry.size);
  const crc = new Crc32();
  let produced = 0;
  const inflater = new Inflate((chunk: Uint8Array) => {
    if (inflatedBefore + produced + chunk.length > limits.maxUncompressedBytes) {
      throw new InflateStop(fail('archive-too-large', `解压总量超过上限 ${limits.maxUncompressedBytes} 字节`));
    }
    // More than declared: the entry lies about its size; nothing past the declaration is kept.
    if (produced + chunk.length > entry.size) throw new InflateStop(corrupt());
    data.set(chunk, produced);
    crc.update(chunk);
    produced += chunk.length;
  });
  const end = start + entry.compressedSize;
  try {
    for (let at = start; at < end || at === start; at += INFLATE_CHUNK) {
      const stop = Math.min(at + INFLATE_CHUNK, end);
      inflater.push(bytes.subarray(at, stop), stop >= end);
      if (stop >= end) break;
    }
  } catch (error) {
    return error instanceof InflateStop ? error.failure : corrupt();
  }
  if (produced !== entry.size || crc.digest() !== entry.crc) return corrupt();
  return { data, inflated: produced };
}

/** What the extractions from one archive have used so far: the limits hold for all of them together. */
interface Budget {
  declared: number;
  inflated: number;
}

function extractFrom(bytes: Uint8Array, directory: ArchiveDirectory, limits: ArchiveLimits, budget: Budget, filter?: (path: string) => boolean): ArchiveExtraction {
  const selected = filter ? directory.entries.filter((entry) => filter(entry.path)) : directory.entries;
  let declared = budget.declared;
  for (const entry of selected) {
    if ((entry.flags & 1) !== 0) return fail('archive-encrypted', `归档包含加密条目 ${entry.path}`);
    if (entry.method !== 0 && entry.method !== 8) return corrupt(`不支持的压缩条目 ${entry.path}`);
    if (entry.size > limits.maxUncompressedBytes) {
      return fail('archive-too-large', `条目 ${entry.path} 解压后超过上限 ${limits.maxUncompressedBytes} 字节`);
    }
    declared += entry.size;
    if (declared > limits.maxUncompressedBytes) {
      return fail('archive-too-large', `解压总量 ${declared} 字节超过上限 ${limits.maxUncompressedBytes} 字节`);
    }
  }
  budget.declared = declared;
  const entries: ArchiveEntry[] = [];
  const before = budget.inflated;
  let inflated = before;
  for (const entry of selected) {
    const local = entry.localOffset;
    if (local + LOCAL_SIZE > directory.directoryStart || u32(bytes, local) !== LOCAL_SIGNATURE) return corrupt();
    const start = local + LOCAL_SIZE + u16(bytes, local + 26) + u16(bytes, local + 28);
    if (start + entry.compressedSize > directory.directoryStart) return corrupt();
    if (entry.method === 0) {
      const data = bytes.slice(start, start + entry.compressedSize);
      if (entry.compressedSize !== entry.size || crc32(data) !== entry.crc) return corrupt();
      inflated += data.length;
      entries.push({ path: entry.path, data });
      continue;
    }
    const outcome = inflateEntry(bytes, entry, start, limits, inflated);
    if ('ok' in outcome) return outcome;
    inflated += outcome.inflated;
    entries.push({ path: entry.path, data: outcome.data });
  }
  budget.inflated = inflated;
  return { ok: true, entries, uncompressedBytes: inflated - before };
}

/** Extracts the entries `filter` selects (all when it is absent), checking every limit before inflating any. */
export function extractArchive(bytes: Uint8Array, limits: ArchiveLimits, filter?: (path: string) => boolean): ArchiveExtraction {
  const directory = readDirectory(bytes, limits);
  if ('ok' in directory) return directory;
  return extractFrom(bytes, directory, limits, { declared: 0, inflated: 0 }, filter);
}

/** An archive whose directory was read once: its file names, and extraction in steps under one set of limits. */
export interface OpenedArchive {
  ok: true;
  names: string[];
  /** Whether any file entry is encrypted. */
  encrypted: boolean;
  /** Extracts the selected entries; the size limits count every extraction from this archive together. */
  extract(filter: (path: string) => boolean): ArchiveExtraction;
}

/** Reads an archive's directory for extraction in steps (the package reader reads its manifest before its assets). */
export function openArchive(bytes: Uint8Array, limits: ArchiveLimits): OpenedArchive | ArchiveFailure {
  const directory = readDirectory(bytes, limits);
  if ('ok' in directory) return directory;
  const budget: Budget = { declared: 0, inflated: 0 };
  return {
    ok: true,
    names: directory.entries.map((entry) => entry.path),
    encrypted: directory.entries.some((entry) => (entry.flags & 1) !== 0),
    extract: (filter) => extractFrom(bytes, directory, limits, budget, filter),
  };
}
