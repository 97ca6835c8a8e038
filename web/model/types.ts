// The portable document: the one JSON record shared by the package file, the local store, the
// kernel, layout and every importer. Records are closed; optional fields are absent, never null.

export type JsonPrimitive = string | number | boolean | null;
export type JsonValue = JsonPrimitive | JsonValue[] | { [key: string]: JsonValue };
export type JsonObject = { [key: string]: JsonValue };

/** Namespaced keys ("org.example.feature") to arbitrary JSON data that is stored and never run. */
export type Extensions = { [key: string]: JsonValue };

export const DOCUMENT_FORMAT = 'nodera';
export const DOCUMENT_FORMAT_VERSION = '0.1.0';

export type BasicDirection = 'right' | 'left' | 'both' | 'down';

export interface SheetLayout {
  type: 'mindmap';
  direction: BasicDirection;
}

export interface Note {
  format: 'plain' | 'markdown';
  text: string;
}

export interface Link {
  href: string;
  label?: string;
}

export interface NodeStyle {
  color?: string;
  backgroundColor?: string;
  fontWeight?: 'normal' | 'bold';
  shape?: 'rect' | 'roundrect' | 'pill';
}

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

export interface Relation {
  id: string;
  from: string;
  to: string;
  label?: string;
  extensions?: Extensions;
}

export interface Asset {
  id: string;
  path: string;
  sha256: string;
  sizeBytes: number;
  mimeType: string;
  originalName?: string;
  extensions?: Extensions;
}

export interface Theme {
  id: string;
  tokens: { [styleKey: string]: string };
  extensions?: Extensions;
}

export interface Sheet {
  id: string;
  title: string;
  rootNodeId: string;
  layout: SheetLayout;
  nodes: Node[];
  relations?: Relation[];
  extensions?: Extensions;
}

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

export type LayoutStructure =
  | 'mindmap'
  | 'logic'
  | 'brace'
  | 'orgchart'
  | 'tree'
  | 'timeline'
  | 'fishbone'
  | 'treetable';

export type LayoutDirection = 'right' | 'left' | 'both' | 'down' | 'up';

export interface LayoutSpec {
  structure: LayoutStructure;
  direction: LayoutDirection;
}

export interface Point {
  x: number;
  y: number;
}

export type CanvasOffset = Point;

export type BoundaryShape = 'rounded' | 'dashed' | 'brackets';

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

export interface Summary {
  id: string;
  parentId: string;
  startNodeId: string;
  endNodeId: string;
  title: string;
  color?: string;
}

export interface SheetGroups {
  boundaries: Boundary[];
  summaries: Summary[];
}

export type AttachSide = 'top' | 'right' | 'bottom' | 'left';

export interface RelationCurve {
  c1?: Point;
  c2?: Point;
  fromSide?: AttachSide;
  toSide?: AttachSide;
}

export type ImagePosition = 'top' | 'bottom' | 'left' | 'right';

export interface ImageInsets {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

export interface ImageLayout {
  position: ImagePosition;
  size: number;
  x?: number;
  y?: number;
  /** Per-picture offsets keyed by asset id (or another picture key). */
  items?: { [key: string]: Point };
  insets?: ImageInsets;
}
