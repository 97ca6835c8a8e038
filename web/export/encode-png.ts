// Encoding an RGBA raster as a PNG file: the signature, IHDR, one IDAT holding the rows (each with
// filter type 0) as one zlib stream at level 6, and an empty IEND. The rows are fed to the
// compressor in batches, so no second full-size copy of the raster is made; between batches the
// encoder checks cancellation and lets the event loop run.

import { Crc32 } from '../formats';
import { EXPORT_CANCELLED } from './run-export';
import type { ExportFailure } from './scope-document';
import { yieldToEventLoop } from '../model/index';
import { openZlibWriter } from './zlib-stream';

/** How the encoder reports and stops: a cancellation signal and a progress callback (rows done, all rows). */
export interface EncodeOptions {
  signal?: { readonly aborted: boolean };
  onRows?: (done: number, total: number) => void;
}

/** The encoded PNG, or the cancelled failure. */
export type EncodeResult = { ok: true; bytes: Uint8Array } | ExportFailure;

const SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];
// About a megabyte of raw rows per batch: large enough for the compressor, small enough to yield often.
const BATCH_BYTES = 1 << 20;

/** Writes one chunk (length, type, the data pieces, CRC-32 over type and data) at `offset`; answers the end. */
function writeChunk(target: Uint8Array, offset: number, type: string, pieces: readonly Uint8Array[]): number {
  const view = new DataView(target.buffer, target.byteOffset);
  const length = pieces.reduce((sum, piece) => sum + piece.length, 0);
  view.setUint32(offset, length);
  for (let i = 0; i < 4; i += 1) target[offset + 4 + i] = type.charCodeAt(i);
  const crc = new Crc32();
  crc.update(target.subarray(offset + 4, offset + 8));
  let at = offset + 8;
  for (const piece of pieces) {
    target.set(piece, at);
    crc.update(piece);
    at += piece.length;
  }
  view.setUint32(at, crc.digest());
  return at + 4;
}

/** The PNG file of a width × height RGBA raster (rows top to bottom, 4 bytes a pixel). */
export async function encodePng(width: number, height: number, rgba: Uint8Array, options: EncodeOptions = {}): Promise<EncodeResult> {
  const rowBytes = width * 4;
  if (!(width >= 1 && height >= 1) || rgba.length !== rowBytes * height) throw new RangeError(`raster of ${rgba.length} bytes is not ${width}×${height} RGBA`);
  const deflater = openZlibWriter();
  const rowsPerBatch = Math.max(1, Math.floor(BATCH_BYTES / (rowBytes + 1)));
  const batch = new Uint8Array(Math.min(rowsPerBatch, height) * (rowBytes + 1));
  for (let top = 0; top < height; top += rowsPerBatch) {
    if (top > 0) {
      await yieldToEventLoop();
      if (options.signal?.aborted) {
        void deflater.finish();
        return { ok: false, code: 'cancelled', message: EXPORT_CANCELLED };
      }
    }
    const rows = Math.min(rowsPerBatch, height - top);
    for (let row = 0; row < rows; row += 1) {
      const at = row * (rowBytes + 1);
      batch[at] = 0;
      batch.set(rgba.subarray((top + row) * rowBytes, (top + row + 1) * rowBytes), at + 1);
    }
    // Once the push settles the compressor has taken the batch, so it is reused as it is.
    await deflater.push(batch.subarray(0, rows * (rowBytes + 1)));
    options.onRows?.(top + rows, height);
  }
  const compressed = await deflater.finish();
  const compressedLength = compressed.reduce((sum, piece) => sum + piece.length, 0);
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header.set([8, 6, 0, 0, 0], 8);
  const bytes = new Uint8Array(SIGNATURE.length + (12 + header.length) + (12 + compressedLength) + 12);
  bytes.set(SIGNATURE);
  let offset = writeChunk(bytes, SIGNATURE.length, 'IHDR', [header]);
  offset = writeChunk(bytes, offset, 'IDAT', compressed);
  writeChunk(bytes, offset, 'IEND', []);
  return { ok: true, bytes };
}
