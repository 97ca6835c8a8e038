// The smallest valid document around one sheet, for tests that only care about the sheet.

import type { Asset, Document, Sheet, Theme } from '../model/index';

export function oneSheetDocument(sheet: Sheet, extra: { assets?: Asset[]; theme?: Theme } = {}): Document {
  return {
    format: 'nodera',
    formatVersion: '0.1.0',
    documentId: 'd',
    title: 'D',
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    sheets: [sheet],
    assets: extra.assets ?? [],
    ...(extra.theme ? { theme: extra.theme } : {}),
  };
}
