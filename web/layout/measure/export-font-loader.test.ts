import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, test } from 'vitest';
import { loadedExportFont, preloadExportFont, resetExportFont } from './export-font-loader';

const FONT_FILE = fileURLToPath(new URL('../../generated/NoderaCJKSans-Regular.ttf.gz', import.meta.url));
const fontBytes = new Uint8Array(readFileSync(FONT_FILE));

afterEach(() => resetExportFont());

describe('preloadExportFont', () => {
  test('nothing is loaded until bytes are handed over; then every caller shares the font', async () => {
    expect(loadedExportFont()).toBeNull();
    const loading = preloadExportFont(fontBytes);
    expect(loadedExportFont()).toBe(loading);
    const loaded = await loading;
    expect(loaded.font.unitsPerEm).toBe(2048);
    expect(loaded.font.hasGlyph(0x4e2d)).toBe(true);
    expect(loaded.bytes.length).toBeGreaterThan(fontBytes.length);
  });

  test('takes an ArrayBuffer, or a promise of bytes still being read', async () => {
    const buffer = fontBytes.slice().buffer;
    expect((await preloadExportFont(buffer)).font.unitsPerEm).toBe(2048);
    resetExportFont();
    let arrive: (bytes: Uint8Array) => void = () => undefined;
    const pending = preloadExportFont(new Promise<Uint8Array>((resolve) => (arrive = resolve)));
    expect(loadedExportFont()).toBe(pending);
    arrive(fontBytes);
    expect((await pending).font.unitsPerEm).toBe(2048);
  });

  test.each([
    ['bytes that are no font', () => Promise.resolve(new Uint8Array([1, 2, 3, 4]))],
    ['a failed read', () => Promise.reject(new Error('unreadable'))],
  ])('%s is not remembered, so the next caller can try again', async (_case, read) => {
    await expect(preloadExportFont(read())).rejects.toThrow();
    expect(loadedExportFont()).toBeNull();
    const retried = preloadExportFont(fontBytes);
    expect(await loadedExportFont()).toBe(await retried);
  });
});
