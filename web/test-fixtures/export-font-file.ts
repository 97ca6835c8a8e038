// The export font the build produces, read from disk and parsed once for the tests and benchmarks
// that export pictures.
import { readFileSync } from 'node:fs';
import { parseExportFont, type LoadedExportFont } from '../layout/index';

let parsed: Promise<LoadedExportFont> | null = null;

/** The parsed export font, shared by every caller of one test run. */
export function exportFontFromDisk(): Promise<LoadedExportFont> {
  parsed ??= parseExportFont(new Uint8Array(readFileSync(new URL('../generated/NoderaCJKSans-Regular.ttf.gz', import.meta.url))));
  return parsed;
}
