// Public surface of the document model: the portable document schema and its validation, the
// commands and the plain kernel that applies them, styles and themes, errors and ids. Pure
// computation that runs the same in a page, a worker and Node: never import the DOM, layout,
// canvas, editing, persistence, app or host from here.

export type {
  AttachSide,
  Asset,
  BasicDirection,
  Boundary,
  BoundaryShape,
  CanvasOffset,
  Document,
  Extensions,
  ImageInsets,
  ImageLayout,
  ImagePosition,
  JsonObject,
  JsonPrimitive,
  JsonValue,
  LayoutDirection,
  LayoutSpec,
  LayoutStructure,
  Link,
  Node,
  NodeStyle,
  Note,
  Point,
  Relation,
  RelationCurve,
  Sheet,
  SheetGroups,
  SheetLayout,
  Summary,
  Theme,
} from './types';
export { DOCUMENT_FORMAT, DOCUMENT_FORMAT_VERSION } from './types';
export { FIRST_SHEET_TITLE, UNTITLED_DOCUMENT } from './default-titles';

export { NODERA_ERROR_CODES, NoderaError, NoderaErrorCodes, isNoderaError, isNoderaErrorCode } from './errors';
export type { NoderaErrorCode } from './errors';

export { MISSING_UUID_SOURCE_MESSAGE, createCryptoIdGenerator, defaultIdGenerator, isGeneratedId } from './ids';
export type { IdGenerator, IdPrefix } from './ids';

export { MAX_JSON_DEPTH, cloneJson, isJsonData, isPlainObject, isWellFormedText, jsonEqual } from './json-data';
export { formatTimestamp, isDateTime, isLeapYear } from './date-time';

export {
  AI_EXTENSION,
  CANVAS_EXTENSION,
  CURVE_EXTENSION,
  EXTENSION_KEY_PATTERN,
  GROUPS_EXTENSION,
  IMAGE_LAYOUT_EXTENSION,
  IMPORT_EXTENSIONS,
  LAYOUT_EXTENSION,
  STAGE_PRIVATE_NOTE_EXTENSION,
  STAGE_VISIBILITY_EXTENSION,
  extensionsError,
  isExtensionKey,
} from './extension-keys';
export {
  LAYOUT_STRUCTURES,
  basicDirectionOf,
  describeStructure,
  effectiveSheetLayout,
  isLayoutStructure,
  isValidLayoutSpec,
  readLayoutSpec,
} from './layout-extension';
export type { StructureDescription } from './layout-extension';
export { BOUNDARY_SHAPES, GROUP_COLOR_PATTERN, readBoundary, readGroups, readSummary } from './groups';
export { readCanvasOffset } from './canvas-offset';
export { IMAGE_OFFSET_LIMIT, IMAGE_POSITIONS, IMAGE_SIZE_MAX, IMAGE_SIZE_MIN, checkImageLayout, readImageLayout, withImageOffset, withoutImageOffsets } from './image-layout';
export type { ImageLayoutCheck } from './image-layout';
export { ATTACH_SIDES, checkRelationCurve, readRelationCurve, reverseRelationCurve } from './relation-curve';
export type { RelationCurveCheck } from './relation-curve';

export { assertValidDocument, validateDocument } from './validate-document';
export type { ValidationIssue, ValidationResult } from './validation-issue';
export {
  FORMAT_MIGRATED_ENTRY,
  FORMAT_VERSION_POLICY_ENTRY,
  SUPPORTED_FORMAT_VERSIONS,
  checkFormatVersion,
} from './format-version';
export type { FormatVersionCheck } from './format-version';

export { DocumentKernel, UNPAIRED_SURROGATE_MESSAGE } from './document-kernel';
export type {
  BatchOutcome,
  BatchSuccess,
  Clock,
  KernelEvent,
  KernelListener,
  KernelNode,
  KernelOptions,
  SheetSummary,
} from './document-kernel';
export { COMMAND_TYPES, DOCUMENT_FIELD_COMMAND_TYPES, NODE_FIELD_COMMAND_TYPES, isFailure } from './command-types';
export type {
  Command,
  CommandFailure,
  CommandOf,
  CommandOutcome,
  CommandSuccess,
  CommandType,
  NodePlacement,
} from './command-types';
export { ATTACHMENT_MIME_TYPES, LINK_PATTERN, MAX_THEME_TOKENS, THEME_ID_PATTERN, checkLinks, checkNodeStyle } from './command-checks';
export { CANVAS_OFFSET_LIMIT } from './node-content-commands';

export {
  COLOUR_KEYS,
  ENUM_KEY_VALUES,
  STYLE_KEYS,
  THEME_COLOUR_PATTERN,
  THEME_WIDTH_PATTERN,
  WIDTH_KEYS,
  isColourKey,
  isEnumKey,
  isStyleKey,
  isWidthKey,
  readColour,
  readEnum,
  readWidth,
  styleValueError,
} from './style-keys';
export type {
  ColourKey,
  EnumKey,
  EnumValue,
  LineShape,
  LineStyle,
  NodeBorderStyle,
  RelationLabelStyle,
  StyleKey,
  ThemeTokens,
  WidthKey,
} from './style-keys';
export {
  DASH_PATTERNS,
  FULLY_ROUNDED_RADIUS,
  NODE_BORDER_STYLES,
  RELATION_LABEL_STYLES,
  labelRadius,
} from './style-tables';
export type { NodeBorderLook, RelationLabelLook } from './style-tables';
export { BRANCH_COLOUR_SLOTS, branchColourSlot } from './branch-colour';
export {
  DEFAULT_BRANCH,
  DEFAULT_CANVAS,
  DEFAULT_LINE_WIDTH,
  DEFAULT_NODE_SURFACE,
  DEFAULT_NODE_TEXT,
  DEFAULT_RELATION,
  DEFAULT_RELATION_DASH,
  canvasColour,
  resolveConnectorLook,
  resolveRelationLook,
  resolveTopicLook,
  topicCornerRadius,
} from './style-resolution';
export type { ConnectorLook, RelationLook, TopicFrame, TopicLook } from './style-resolution';
export { contrastingText, relativeLuminance, screenPalette } from './screen-palette';
export type { ScreenPalette } from './screen-palette';
export { THEME_PRESETS, findThemePreset } from './theme-presets';
export type { ThemePreset } from './theme-presets';
export { chooseThemePreset, presetSwatch, themeWithLineShape } from './style-picker';
export type { PresetSwatch, ThemeChoice } from './style-picker';
export { yieldToEventLoop } from './yield-to-event-loop';
