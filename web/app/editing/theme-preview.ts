// Previews of the built-in map styles: a small fixed map drawn in each style by the picture
// exporter, so that a card shows what the map will look like rather than a sketch of it. Each
// preview is drawn once per run of the page and kept; a failed drawing is not kept, so that the
// next opening tries again.

import { DOCUMENT_FORMAT, DOCUMENT_FORMAT_VERSION, chooseThemePreset, type Document } from '../../model/index';
import { exportSvg, type ExportFontLoader } from '../../export/index';
import { fetchExportFont } from '../../canvas/index';

/** The fixed sample map every preview draws: a centre, four branches round it and one labelled relation. */
export function previewSampleDocument(): Document {
  const leaf = (id: string, title: string) => ({ id, title, children: [] });
  return {
    format: DOCUMENT_FORMAT,
    formatVersion: DOCUMENT_FORMAT_VERSION,
    documentId: 'style-preview',
    title: '样式预览',
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    sheets: [
      {
        id: 'preview',
        title: '样式预览',
        rootNodeId: 'centre',
        layout: { type: 'mindmap', direction: 'both' },
        nodes: [
          { id: 'centre', title: '中心主题', children: ['idea', 'plan', 'act', 'review'] },
          leaf('idea', '想法'),
          leaf('plan', '计划'),
          leaf('act', '行动'),
          leaf('review', '复盘'),
        ],
        relations: [{ id: 'link', from: 'idea', to: 'act', label: '关联' }],
      },
    ],
    assets: [],
  };
}

/** Draws the sample map in one preset as SVG text, or null when it cannot be drawn (no font). */
export async function drawThemePreview(presetId: string, loadFont: ExportFontLoader): Promise<string | null> {
  const choice = chooseThemePreset(null, presetId);
  if (!choice.send || choice.theme === null) return null;
  const result = await exportSvg({ ...previewSampleDocument(), theme: choice.theme }, { loadFont });
  return result.ok ? result.text : null;
}

const drawn = new Map<string, Promise<string | null>>();

/** The address of a preset's preview picture, drawn on first use and kept; null when it cannot be drawn. */
export function themePreviewUrl(presetId: string): Promise<string | null> {
  let preview = drawn.get(presetId);
  if (preview === undefined) {
    preview = drawThemePreview(presetId, fetchExportFont).then((svg) => {
      if (svg === null) {
        drawn.delete(presetId);
        return null;
      }
      return URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    });
    drawn.set(presetId, preview);
  }
  return preview;
}
