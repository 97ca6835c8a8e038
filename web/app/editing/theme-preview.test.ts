import { describe, expect, it } from 'vitest';
import { findThemePreset } from '../../model/index';
import { exportFontFromDisk } from '../../test-fixtures/export-font-file';
import { drawThemePreview } from './theme-preview';

/** The fill of the sample map's centre topic as the drawn picture has it. */
function rootFill(svg: string): string | undefined {
  return /<title>中心主题<\/title>\s*<rect[^>]* fill="([^"]+)"/.exec(svg)?.[1];
}

describe('style previews', () => {
  it.each(['moss-paper', 'lecture', 'folio'])('draws the sample map with the root fill of %s', async (presetId) => {
    const svg = await drawThemePreview(presetId, exportFontFromDisk);
    expect(svg).not.toBeNull();
    expect(rootFill(svg!)?.toLowerCase()).toBe(findThemePreset(presetId)!.tokens['root.surface']!.toLowerCase());
    // Every topic of the sample is drawn, titles as glyph outlines.
    for (const title of ['想法', '计划', '行动', '复盘']) expect(svg).toContain(`<title>${title}</title>`);
  });

  it('draws nothing for a style that does not exist or when the font cannot be had', async () => {
    expect(await drawThemePreview('no-such-style', exportFontFromDisk)).toBeNull();
    expect(await drawThemePreview('lecture', () => Promise.reject(new Error('offline')))).toBeNull();
  });
});
