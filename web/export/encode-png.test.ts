import { inflateSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { crc32 } from '../formats';
import { encodePng } from './encode-png';

/** The chunks of a PNG file after its signature, each with its CRC checked. */
function chunks(bytes: Uint8Array): { type: string; data: Uint8Array }[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset);
  const found: { type: string; data: Uint8Array }[] = [];
  for (let at = 8; at < bytes.length; ) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    const data = bytes.subarray(at + 8, at + 8 + length);
    expect(view.getUint32(at + 8 + length)).toBe(crc32(bytes.subarray(at + 4, at + 8 + length)));
    found.push({ type, data });
    at += 12 + length;
  }
  return found;
}

function gradient(width: number, height: number): Uint8Array {
  const rgba = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; i += 1) rgba.set([i % 251, (i >> 3) % 256, (i * 7) % 253, 255], i * 4);
  return rgba;
}

describe('encodePng', () => {
  it('writes IHDR, one IDAT with a level-6 zlib stream of unfiltered rows fed in several batches, and IEND', async () => {
    const [width, height] = [700, 500];
    const rgba = gradient(width, height);
    const progress: number[] = [];
    const result = await encodePng(width, height, rgba, { onRows: (done) => progress.push(done) });
    if (!result.ok) throw new Error(result.message);
    expect(Array.from(result.bytes.subarray(0, 8))).toEqual([137, 80, 78, 71, 13, 10, 26, 10]);
    const found = chunks(result.bytes);
    expect(found.map((chunk) => chunk.type)).toEqual(['IHDR', 'IDAT', 'IEND']);
    expect(Array.from(found[0]!.data)).toEqual([0, 0, 2, 188, 0, 0, 1, 244, 8, 6, 0, 0, 0]);
    expect(Array.from(found[1]!.data.subarray(0, 2))).toEqual([0x78, 0x9c]);
    const rows = inflateSync(found[1]!.data);
    expect(rows.length).toBe(height * (width * 4 + 1));
    for (let row = 0; row < height; row += 1) {
      expect(rows[row * (width * 4 + 1)]).toBe(0);
      expect(rows.subarray(row * (width * 4 + 1) + 1, (row + 1) * (width * 4 + 1)).equals(rgba.subarray(row * width * 4, (row + 1) * width * 4))).toBe(true);
    }
    expect(progress.length).toBeGreaterThan(1);
    expect(progress.at(-1)).toBe(height);
  });

  it('stops at the next batch once cancelled, and refuses a raster of the wrong size', async () => {
    const signal = { aborted: false };
    const result = await encodePng(700, 500, gradient(700, 500), { signal, onRows: () => (signal.aborted = true) });
    expect(result).toEqual({ ok: false, code: 'cancelled', message: '导出已取消' });
    await expect(encodePng(2, 2, new Uint8Array(15))).rejects.toThrow(RangeError);
  });
});
