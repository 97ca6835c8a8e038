// Builds the export font: face 0 of the WenQuanYi Micro Hei collection, lifted out of the
// TrueType collection into a standalone font and gzip-compressed for the front end's assets.
// The collection shares its tables between faces, so the face is rebuilt by copying the tables
// its directory names into a fresh file with a fresh table directory (plain sfnt byte work).
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync, renameSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';
import { gzipSync } from 'node:zlib';

export const SOURCE = '/usr/share/fonts/truetype/wqy/wqy-microhei.ttc';
export const OUTPUT = fileURLToPath(new URL('../web/generated/NoderaCJKSans-Regular.ttf.gz', import.meta.url));

/** Sum of big-endian 32-bit words, the last one zero-padded, modulo 2^32. */
function checksum(bytes, start, length) {
  let sum = 0;
  const end = start + length;
  for (let i = start; i < end; i += 4) {
    const word =
      ((bytes[i] ?? 0) << 24) | ((i + 1 < end ? bytes[i + 1] : 0) << 16) |
      ((i + 2 < end ? bytes[i + 2] : 0) << 8) | (i + 3 < end ? bytes[i + 3] : 0);
    sum = (sum + (word >>> 0)) >>> 0;
  }
  return sum;
}

/** Returns the standalone TrueType bytes of face `index` of a collection (or of a plain sfnt). */
export function extractFace(file, index = 0) {
  const view = new DataView(file.buffer, file.byteOffset, file.byteLength);
  let dirOffset = 0;
  if (view.getUint32(0) === 0x74746366 /* 'ttcf' */) {
    const count = view.getUint32(8);
    if (index >= count) throw new Error(`collection has ${count} faces, face ${index} requested`);
    dirOffset = view.getUint32(12 + 4 * index);
  } else if (index !== 0) {
    throw new Error('not a font collection');
  }
  const sfntVersion = view.getUint32(dirOffset);
  const numTables = view.getUint16(dirOffset + 4);
  const tables = [];
  for (let i = 0; i < numTables; i++) {
    const rec = dirOffset + 12 + 16 * i;
    const tag = String.fromCharCode(file[rec], file[rec + 1], file[rec + 2], file[rec + 3]);
    const offset = view.getUint32(rec + 8);
    const length = view.getUint32(rec + 12);
    if (offset + length > file.byteLength) throw new Error(`table ${tag} lies outside the file`);
    tables.push({ tag, offset, length });
  }
  // Table records are sorted by tag; the data follows in the same order, each padded to 4 bytes.
  tables.sort((a, b) => (a.tag < b.tag ? -1 : a.tag > b.tag ? 1 : 0));
  const headerLength = 12 + 16 * numTables;
  let total = headerLength;
  for (const t of tables) total += (t.length + 3) & ~3;
  const out = new Uint8Array(total);
  const outView = new DataView(out.buffer);
  let maxPow2 = 1;
  let entrySelector = 0;
  while (maxPow2 * 2 <= numTables) { maxPow2 *= 2; entrySelector++; }
  outView.setUint32(0, sfntVersion);
  outView.setUint16(4, numTables);
  outView.setUint16(6, maxPow2 * 16);
  outView.setUint16(8, entrySelector);
  outView.setUint16(10, numTables * 16 - maxPow2 * 16);
  let cursor = headerLength;
  let headOffset = -1;
  tables.forEach((t, i) => {
    out.set(file.subarray(t.offset, t.offset + t.length), cursor);
    if (t.tag === 'head') {
      if (t.length < 12) throw new Error('head table too short');
      headOffset = cursor;
      outView.setUint32(cursor + 8, 0); // checkSumAdjustment is computed over the finished file
    }
    const rec = 12 + 16 * i;
    for (let k = 0; k < 4; k++) out[rec + k] = t.tag.charCodeAt(k);
    outView.setUint32(rec + 4, checksum(out, cursor, t.length));
    outView.setUint32(rec + 8, cursor);
    outView.setUint32(rec + 12, t.length);
    cursor += (t.length + 3) & ~3;
  });
  if (headOffset < 0) throw new Error('font has no head table');
  outView.setUint32(headOffset + 8, (0xb1b0afba - checksum(out, 0, out.length)) >>> 0);
  return out;
}

async function waitForSource(path, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (!existsSync(path)) {
    if (Date.now() > deadline) {
      throw new Error(`export font source ${path} is missing: install the Debian package fonts-wqy-microhei (scripts/setup does)`);
    }
    await new Promise((resolve) => setTimeout(resolve, 1000));
  }
}

export default async function generateExportFont() {
  // The package may still be unpacking while a fresh machine is set up; give it a moment.
  await waitForSource(SOURCE, 60_000);
  if (existsSync(OUTPUT) && statSync(OUTPUT).mtimeMs >= statSync(SOURCE).mtimeMs &&
      statSync(OUTPUT).mtimeMs >= statSync(fileURLToPath(import.meta.url)).mtimeMs) {
    return;
  }
  const face = extractFace(readFileSync(SOURCE), 0);
  mkdirSync(dirname(OUTPUT), { recursive: true });
  const tmp = join(dirname(OUTPUT), `.NoderaCJKSans-Regular.ttf.gz.${process.pid}.tmp`);
  writeFileSync(tmp, gzipSync(face, { level: 9 }));
  renameSync(tmp, OUTPUT);
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  await generateExportFont();
}
