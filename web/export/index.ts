// Public surface of export: the formats, scoping and the export run, the Markdown and OPML outline
// writers, scene planning for pictures, the SVG and PDF writers and the PNG encoder, file names, delivery of the bytes (the
// host's atomic save or a browser download, handed in by the caller) and the status texts. Pure: it
// never touches the DOM, storage or the host itself; it may import the model, layout and formats.

export { fileNameBase } from './file-name-base';
export { EXPORT_TOO_LARGE_TEXT, MAX_EXPORT_BYTES, SAVE_FAILED_TEXT, deliverExport, lastDeliveryFailure, toBase64 } from './deliver-export';
export type { DeliveryFailure, DeliveryOutcome, DeliveryTarget, ExportFile } from './deliver-export';
export { exportStatusText } from './export-status-text';
/** The text recovery copy of a document: its portable JSON under a name that says it holds no attachments. */
export { TEXT_RECOVERY_NOTE, TEXT_RECOVERY_SUFFIX, textRecoveryCopy } from './recovery-copy';
export { writeMarkdownOutline } from './markdown-outline';
export type { MarkdownOutlineOptions } from './markdown-outline';
export { writeOpmlOutline } from './opml-outline';
export { EXPORT_FORMATS, exportFormat } from './export-formats';
export type { ExportFormat, ExportFormatId } from './export-formats';
export { scopeDocument, scopedTitle } from './scope-document';
export type { ExportFailure, ExportScope, ScopeResult } from './scope-document';
export { EXPORT_CANCELLED, runExport } from './run-export';
export type { ExportRequest, ExportRunResult, ExportStage, GeneratedFile, PictureBudgets } from './run-export';
export { exportLossLines } from './export-losses';
export { planScenes, planStackedScene } from './plan-scenes';
export type { PlanOptions, PlanResult, StackedPlanResult } from './plan-scenes';
export { encodePng } from './encode-png';
export type { EncodeOptions, EncodeResult } from './encode-png';
export { exportSvg } from './export-svg';
export type { SvgExportResult } from './export-svg';
export { roundedRectPath } from './scene-paths';
export { exportPdf, renderPdfScenes } from './export-pdf';
export type { PdfExportResult, PdfRenderOptions } from './render-pdf-scenes';
export type { ExportFontLoader, PictureExportOptions } from './picture-export-options';
export { exportPng } from './export-png';
export type { ExportProgress, PngOptions, PngResult } from './export-png';
export { drawFontLabel } from './draw-font-label';
export type { Raster, Rgba } from './raster-pixels';
