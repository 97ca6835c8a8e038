// The portable document: the one JSON record shared by the package file, the local store, the
// kernel, layout and every importer. Records are closed; optional fields are absent, never null.

/** A JSON value that holds no other value. */
export type JsonPrimitive = string | number | boolean | null;
/** Any JSON value: what extensions and AI data may hold. */
export type JsonValue = JsonPrimitive | JsonValue[] | { [key: string]: JsonValue };
/** A JSON object of arbitrary values. */
export type JsonObject = { [key: string]: JsonValue };

/** Namespaced keys ("org.example.feature") to arbitrary JSON data that is stored and never run. */
export type Extensions = { [key: string]: JsonValue };

/** The `format` field every portable document carries. */
export const DOCUMENT_FORMAT = 'nodera';
/** The format version this build writes. */
export const DOCUMENT_FORMAT_VERSION = '0.1.0';

/** The directions of the stored sheet layout, which readers of the core format understand. */
export type BasicDirection = 'right' | 'left' | 'both' | 'down';

/** The core layout of a sheet: always a mind map, in a basic direction. */
export interface SheetLayout {
  type: 'mindmap';
  direction: BasicDirection;
}

/** A topic's note: plain text or Markdown. */
export interface Note {
  format: 'plain' | 'markdown';
  text: string;
}

/** A web or mail address on a topic, with an optional label. */
export interface Link {
  href: string;
  label?: string;
}

/** A topic's own colours, weight and shape, drawn over the theme. */
export interface NodeStyle {
  color?: string;
  backgroundColor?: string;
  fontWeight?: 'normal' | 'bold';
  shape?: 'rect' | 'roundrect' | 'pill';
}

/** A topic: its title, the ids of its children in order, and optional content. */
export interface Node {
  id: string;
  title: string;
  children: string[];
  note?: Note;
  links?: Link[];
  assetIds?: string[];
  style?: NodeStyle;
  extensions?: Extensions;
}

/** A free line between two topics of a sheet, with an optional label. */
export interface Relation {
  id: string;
  from: string;
  to: string;
  label?: string;
  extensions?: Extensions;
}

/** A file attached to topics, stored once per content hash. */
export interface Asset {
  id: string;
  path: string;
  sha256: string;
  sizeBytes: number;
  mimeType: string;
  originalName?: string;
  extensions?: Extensions;
}

/** The document's map style: style keys to values. */
export interface Theme {
  id: string;
  tokens: { [styleKey: string]: string };
  extensions?: Extensions;
}

/** One map of a document: its topics as a flat list and the root they hang from. */
export interface Sheet {
  id: string;
  title: string;
  rootNodeId: string;
  layout: SheetLayout;
  nodes: Node[];
  relations?: Relation[];
  extensions?: Extensions;
}

/** The portable document: the one record every part of the system reads and writes. */
export interface Document {
  format: typeof DOCUMENT_FORMAT;
  formatVersion: typeof DOCUMENT_FORMAT_VERSION;
  documentId: string;
  title: string;
  createdAt: string;
  updatedAt: string;
  sheets: Sheet[];
  assets: Asset[];
  theme?: Theme;
  extensions?: Extensions;
}

// Extension payloads the system itself defines.

/** The map structures a sheet or a branch can be drawn in. */
export type LayoutStructure =
  | 'mindmap'
  | 'logic'
  | 'brace'
  | 'orgchart'
  | 'tree'
  | 'timeline'
  | 'fishbone'
  | 'treetable';

/** Which way a structure grows; each structure allows only some. */
export type LayoutDirection = 'right' | 'left' | 'both' | 'down' | 'up';

/** A structure and one of its directions. */
export interface LayoutSpec {
  structure: LayoutStructure;
  direction: LayoutDirection;
}

/** A point or offset in canvas units. */
export interface Point {
  x: number;
  y: number;
}

/** A topic's manual offset from where layout places it. */
export type CanvasOffset = Point;

/** How a boundary frame is drawn. */
export type BoundaryShape = 'rounded' | 'dashed' | 'brackets';

/** A frame round a run of sibling topics (or round the whole map). */
export interface Boundary {
  id: string;
  /** The parent whose children are framed, or null for a frame round the root. */
  parentId: string | null;
  startNodeId: string;
  endNodeId: string;
  title?: string;
  color?: string;
  shape?: BoundaryShape;
}

/** A brace over a run of sibling topics, with a summary title beside it. */
export interface Summary {
  id: string;
  parentId: string;
  startNodeId: string;
  endNodeId: string;
  title: string;
  color?: string;
}

/** A sheet's boundaries and summaries. */
export interface SheetGroups {
  boundaries: Boundary[];
  summaries: Summary[];
}

/** The side of a topic a relation line leaves or enters. */
export type AttachSide = 'top' | 'right' | 'bottom' | 'left';

/** A relation's hand-shaped curve: control points and the sides it attaches to. */
export interface RelationCurve {
  c1?: Point;
  c2?: Point;
  fromSide?: AttachSide;
  toSide?: AttachSide;
}

/** Where a topic's pictures sit relative to its title. */
export type ImagePosition = 'top' | 'bottom' | 'left' | 'right';

/** The margins round a topic's pictures, in canvas units. */
export interface ImageInsets {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

/** How a topic's pictures are placed and sized. */
export interface ImageLayout {
  position: ImagePosition;
  size: number;
  x?: number;
  y?: number;
  /** Per-picture offsets keyed by asset id (or another picture key). */
  items?: { [key: string]: Point };
  insets?: ImageInsets;
}
