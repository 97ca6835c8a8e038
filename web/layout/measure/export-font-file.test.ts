// The export font file the build produces: a standalone TrueType face whose table directory and
// checksums are consistent, so strict readers (PDF viewers, font sanitisers) accept it.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';
import { describe, expect, test } from 'vitest';

const file = fileURLToPath(new URL('../../generated/NoderaCJKSans-Regular.ttf.gz', import.meta.url));

function checksum(bytes: Uint8Array, start: number, length: number): number {
  const padded = new Uint8Array((length + 3) & ~3);
  padded.set(bytes.subarray(start, start + length));
  const view = new DataView(padded.buffer);
  let sum = 0;
  for (let i = 0; i < padded.length; i += 4) sum = (sum + view.getUint32(i)) >>> 0;
  return sum;
}

describe('NoderaCJKSans-Regular.ttf', () => {
  const font = new Uint8Array(gunzipSync(readFileSync(file)));
  const view = new DataView(font.buffer, font.byteOffset, font.byteLength);

  test('has a sorted table directory with aligned, in-bounds, correctly summed tables', () => {
    expect(view.getUint32(0)).toBe(0x00010000);
    const numTables = view.getUint16(4);
    const tags: string[] = [];
    for (let i = 0; i < numTables; i++) {
      const rec = 12 + 16 * i;
      const tag = String.fromCharCode(...font.subarray(rec, rec + 4));
      const offset = view.getUint32(rec + 8);
      const length = view.getUint32(rec + 12);
      tags.push(tag);
      expect(offset % 4, tag).toBe(0);
      expect(offset + length, tag).toBeLessThanOrEqual(font.length);
      if (tag === 'head') {
        const copy = font.slice(offset, offset + length);
        new DataView(copy.buffer).setUint32(8, 0);
        expect(checksum(copy, 0, length), tag).toBe(view.getUint32(rec + 4));
      } else {
        expect(checksum(font, offset, length), tag).toBe(view.getUint32(rec + 4));
      }
    }
    expect(tags).toEqual([...tags].sort());
    expect(tags).toEqual(expect.arrayContaining(['cmap', 'glyf', 'head', 'hhea', 'hmtx', 'loca', 'maxp', 'name', 'post']));
    const searchRange = view.getUint16(6);
    expect(searchRange).toBe(16 * 2 ** Math.floor(Math.log2(numTables)));
  });

  test('its whole-file checksum matches the head table adjustment', () => {
    expect(checksum(font, 0, font.length)).toBe(0xb1b0afba);
  });
});
