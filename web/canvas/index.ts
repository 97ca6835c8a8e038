// Canvas: the map view on the DOM. It owns the canvas model (a sheet laid out and styled for the
// screen), the canvas and minimap views, topic elements, rich-text rendering, zoom, culling and
// arrow-key navigation geometry, and reading the export font from the page's assets. It imports
// layout and model only (through their index files), never the app, editing or persistence.
// The app imports canvas.css itself.

export { CANVAS_MEASUREMENT_VERSION, buildCanvasModel } from './canvas-model';
export { TopicMeasureCache } from './topic-measure-cache';
export {
  EXPORT_FONT_ASSET_URL,
  FONT_BASE_MISSING_MESSAGE,
  LOCAL_FONT_UNREADABLE_MESSAGE,
  fetchExportFont,
  setLocalFontReader,
} from './fetch-export-font';
export type { LocalFileReader } from './fetch-export-font';
export type { BranchRegion, CanvasConnector, CanvasDecoration, CanvasModel, CanvasModelOptions, CanvasTopic } from './canvas-model';
export { CanvasView } from './canvas-view';
export type { CanvasIntent, CanvasViewOptions } from './canvas-view';
export { MinimapView } from './minimap-view';
export type { MinimapOptions } from './minimap-view';
export { CULLING_THRESHOLD, renderWindow, windowStale } from './culling';
export { minimapAutoVisible, minimapGeometry, minimapLens, minimapToContent } from './minimap-geometry';
export type { MinimapGeometry, MinimapLens } from './minimap-geometry';
export { FULL_VIEW_TITLE, NAVIGATION_TITLE, minimapTitle } from './minimap-title';
export { neighbourInDirection } from './navigation';
export type { NavigationDirection } from './navigation';
export { STAGE_MARGIN, fitZoom, frameInsets, scrollToCentre, stageSize } from './view-geometry';
export type { FrameInsets, StageSize } from './view-geometry';
export {
  MAX_ZOOM,
  MIN_ZOOM,
  ZOOM_COMMIT_DELAY_MS,
  ZOOM_STEP,
  clampZoom,
  wheelZoomFactor,
  zoomIn,
  zoomOut,
  zoomPercent,
  zoomReadout,
} from './zoom';
export {
  EMPTY_NOTE_BUTTON,
  EMPTY_NOTE_TEXT,
  EMPTY_TITLE_PLACEHOLDER,
  IMAGE_ALT_FALLBACK,
  MATH_LABEL_PREFIX,
  TABLE_LABEL,
  TASK_LABEL_PREFIX,
  appendBlocks,
  appendInline,
  renderNote,
  renderTitle,
} from './render-rich-text';
export type { RichTextViewOptions } from './render-rich-text';
