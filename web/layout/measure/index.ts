// Topic measurement: the canvas model, the export model and the export font.

export { PLACEHOLDER_TITLE, estimateTopicSize, levelMetrics } from './canvas-estimate';
export type { EstimateOptions, LevelMetrics, Size } from './canvas-estimate';
export { NOTE_PLAIN_TEXT_CACHE_ENTRIES, attachmentDisplayName, notePlainText, topicAnnotation } from './topic-annotation';
export type { TopicAnnotation } from './topic-annotation';
export { DEFAULT_IMAGE_LAYOUT, isPictureAsset, pictureOffset, pictureOverhang, topicImageLayout } from './topic-images';
export { mathExtraHeight, mathFactor } from './math-factor';
export type { MathFactor } from './math-factor';
export { measureTopic } from './measure-topic';
export type { AssetLookup, TopicImage, TopicMeasurement } from './measure-topic';
export { outlineToSvgPath, parseExportFont } from './export-font';
export type { ExportFont, LoadedExportFont, OutlineCommand, ShapedGlyph } from './export-font';
export { loadedExportFont, preloadExportFont, resetExportFont } from './export-font-loader';
export type { ExportFontBytes } from './export-font-loader';
export { LABEL_HEIGHT, LABEL_MIN_WIDTH, measureLabel, textWidth, unsupportedGlyph } from './export-measure';
export {
  SYSTEM_FONT_STACK,
  canRasterText,
  collapseText,
  estimateFallbackWidth,
  fallbackTextRaster,
  fallbackTextWidth,
} from './fallback-text';
export type { TextRaster } from './fallback-text';
export { RELATION_LABEL_FONT_SIZE, paintRelationLabel } from './relation-label';
export type { RelationLabelFrame } from './relation-label';
