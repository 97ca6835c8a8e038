// The export formats this build writes, in the dialog's order (the first is the default), with
// their labels, file name endings and MIME types.

/** The id of an export format. */
export type ExportFormatId = 'nodera-package' | 'nodera-json' | 'markdown' | 'opml' | 'png' | 'svg' | 'pdf';

/** One export format as the dialog lists it. */
export interface ExportFormat {
  id: ExportFormatId;
  label: string;
  /** Appended to the file name base, dot included. */
  extension: string;
  mimeType: string;
}

/** The formats this build writes, in the dialog's order. */
export const EXPORT_FORMATS: readonly ExportFormat[] = [
  { id: 'nodera-package', label: '青藤思维图包 .nodera', extension: '.nodera', mimeType: 'application/vnd.nodera+zip' },
  { id: 'nodera-json', label: 'JSON', extension: '.nodera.json', mimeType: 'application/json' },
  { id: 'markdown', label: 'Markdown', extension: '.md', mimeType: 'text/markdown; charset=utf-8' },
  { id: 'opml', label: 'OPML', extension: '.opml', mimeType: 'text/x-opml' },
  { id: 'png', label: 'PNG', extension: '.png', mimeType: 'image/png' },
  { id: 'svg', label: 'SVG', extension: '.svg', mimeType: 'image/svg+xml' },
  { id: 'pdf', label: 'PDF', extension: '.pdf', mimeType: 'application/pdf' },
];

/** The format with the id, if this build writes it. */
export function exportFormat(id: string): ExportFormat | undefined {
  return EXPORT_FORMATS.find((format) => format.id === id);
}
