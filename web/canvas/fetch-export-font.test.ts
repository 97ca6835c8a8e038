import { readFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { afterEach, describe, expect, test } from 'vitest';
import { preloadExportFont, resetExportFont } from '../layout/index';
import {
  EXPORT_FONT_ASSET_URL,
  FONT_BASE_MISSING_MESSAGE,
  LOCAL_FONT_UNREADABLE_MESSAGE,
  fetchExportFont,
  setLocalFontReader,
} from './fetch-export-font';

const FONT_FILE = fileURLToPath(new URL('../generated/NoderaCJKSans-Regular.ttf.gz', import.meta.url));
const fontBytes = new Uint8Array(readFileSync(FONT_FILE));

function setBase(href: string | undefined): void {
  if (href === undefined) delete (globalThis as { location?: unknown }).location;
  else Object.defineProperty(globalThis, 'location', { value: { href }, configurable: true, writable: true });
}

afterEach(() => {
  setBase(undefined);
  setLocalFontReader(null);
  resetExportFont();
});

describe('fetchExportFont', () => {
  test('the asset address names the gzip-compressed font', () => {
    expect(EXPORT_FONT_ASSET_URL).toMatch(/NoderaCJKSans-Regular\.ttf\.gz$/);
  });

  test('without an asset base it fails and asks for a preload; a preload then serves every caller', async () => {
    await expect(fetchExportFont()).rejects.toThrow(FONT_BASE_MISSING_MESSAGE);
    const preloaded = await preloadExportFont(fontBytes);
    expect(await fetchExportFont()).toBe(preloaded);
  });

  test('a local file needs a file reader', async () => {
    setBase(pathToFileURL('/nowhere/index.html').href);
    await expect(fetchExportFont()).rejects.toThrow(LOCAL_FONT_UNREADABLE_MESSAGE);
    const asked: string[] = [];
    setLocalFontReader(async (url) => {
      asked.push(url.href);
      return fontBytes;
    });
    const loaded = await fetchExportFont();
    expect(loaded.font.hasGlyph(0x4e2d)).toBe(true);
    expect(asked).toHaveLength(1);
    expect(asked[0]).toMatch(/^file:.*NoderaCJKSans-Regular\.ttf\.gz$/);
  });

  describe('over HTTP', () => {
    let server: Server | undefined;
    afterEach(async () => {
      await new Promise<void>((resolve) => (server ? server.close(() => resolve()) : resolve()));
      server = undefined;
    });

    test('a failed fetch is not remembered, and concurrent callers share one load', async () => {
      let available = false;
      const requests: string[] = [];
      server = createServer((req, res) => {
        requests.push(req.url ?? '');
        if (!available) {
          res.writeHead(404).end();
          return;
        }
        res.writeHead(200, { 'content-type': 'application/gzip' }).end(fontBytes);
      });
      await new Promise<void>((resolve) => server?.listen(0, '127.0.0.1', resolve));
      setBase(`http://127.0.0.1:${(server.address() as AddressInfo).port}/app/index.html`);

      await expect(fetchExportFont()).rejects.toThrow(/^404$/);
      available = true;
      const [a, b] = await Promise.all([fetchExportFont(), fetchExportFont()]);
      expect(a).toBe(b);
      expect(a.bytes.length).toBeGreaterThan(fontBytes.length);
      expect(await fetchExportFont()).toBe(a);
      expect(requests).toHaveLength(2);
      expect(requests[1]).toMatch(/NoderaCJKSans-Regular\.ttf\.gz$/);
    });
  });
});
