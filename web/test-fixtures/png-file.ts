// Reading a PNG file back in Node for tests: its chunks with their CRCs checked, and the pixels of
// an unfiltered 8-bit RGBA image (the only kind the exporter writes).

import { inflateSync } from 'node:zlib';
import { crc32 } from '../formats/index';

/** One chunk of a PNG file. */
export interface PngChunk {
  type: string;
  data: Uint8Array;
  crcMatches: boolean;
}

/** The chunks after the signature, in file order. */
export function pngChunks(bytes: Uint8Array): PngChunk[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const found: PngChunk[] = [];
  for (let at = 8; at + 12 <= bytes.length; ) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    found.push({ type, data: bytes.subarray(at + 8, at + 8 + length), crcMatches: view.getUint32(at + 8 + length) === crc32(bytes.subarray(at + 4, at + 8 + length)) });
    at += 12 + length;
  }
  return found;
}

/** The width, height and RGBA pixels of an exported PNG (rows of filter type 0). */
export function pngPixels(bytes: Uint8Array): { width: number; height: number; pixel: (x: number, y: number) => number[] } {
  const chunks = pngChunks(bytes);
  const header = new DataView(chunks[0]!.data.buffer, chunks[0]!.data.byteOffset);
  const width = header.getUint32(0);
  const height = header.getUint32(4);
  const rows = inflateSync(Buffer.concat(chunks.filter((chunk) => chunk.type === 'IDAT').map((chunk) => chunk.data)));
  for (let y = 0; y < height; y += 1) if (rows[y * (width * 4 + 1)] !== 0) throw new Error(`row ${y} is filtered`);
  return { width, height, pixel: (x, y) => Array.from(rows.subarray(y * (width * 4 + 1) + 1 + x * 4, y * (width * 4 + 1) + 5 + x * 4)) };
}
