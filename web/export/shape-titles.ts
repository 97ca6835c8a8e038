// Shaping every title of an export ahead of the scene build, a batch at a time with the event loop
// let in between. The first shaping of a few thousand titles takes about a second (glyphs are
// loaded as they are first met); done inside the scene build it would be one long block.

import { textWidth, type ExportFont } from '../layout';
import type { Document } from '../model';
import type { ExportScope } from './scope-document';
import { yieldToEventLoop } from '../model/index';

// Titles shaped between two turns of the event loop: a cold title costs about half a millisecond.
const TITLES_PER_BATCH = 64;

/** Shapes the titles of the sheets in scope so the scene build finds them measured; false when cancelled. */
export async function shapeTitles(document: Document, scope: ExportScope, font: ExportFont, signal?: { readonly aborted: boolean }): Promise<boolean> {
  let shaped = 0;
  for (const sheet of document.sheets) {
    if (scope.kind !== 'document' && sheet.id !== scope.sheetId) continue;
    for (const text of [sheet.title, ...sheet.nodes.map((node) => node.title)]) {
      textWidth(font, text);
      shaped += 1;
      if (shaped % TITLES_PER_BATCH !== 0) continue;
      await yieldToEventLoop();
      if (signal?.aborted) return false;
    }
  }
  return true;
}
