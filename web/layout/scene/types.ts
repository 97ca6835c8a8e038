// The drawable scene of one sheet: flat primitives with every colour, width and dash decided,
// so that a painter never looks at the document, the theme or the layout again.

import type { CubicSegment, LayoutDecorationKind, Rect } from '../structures/index';

/** One topic box as drawn: rect, corner, fill, frame and text. */
export interface SceneNode {
  id: string;
  title: string;
  rect: Rect;
  radius: number;
  backgroundColor: string;
  color: string;
  borderColor: string;
  borderWidth: number;
  /** Dash and gap lengths; empty means solid. */
  borderDash: number[];
  /** 0, or the inset of the inner line of a double border. */
  borderInset: number;
  bold: boolean;
  childIds: string[];
  tableCell?: true;
  tableHeader?: true;
}

/** One connector or relation line as drawn. */
export interface SceneEdge {
  kind: 'branch' | 'relation';
  color: string;
  width: number;
  dash: number[];
  cubic: CubicSegment;
  label?: string;
  labelFrame?: Rect;
}

/** How a boundary frame is drawn. */
export type SceneBoundaryShape = 'rounded' | 'dashed' | 'brackets';

/** One boundary frame as drawn, with its title plate. */
export interface SceneBoundary {
  id: string;
  rect: Rect;
  shape: SceneBoundaryShape;
  title?: string;
  titleRect?: Rect;
  strokeColor: string;
  fillColor: string;
  textColor: string;
}

/** One structure ornament as drawn (timeline axis, fishbone spine, table frame). */
export interface SceneDecoration {
  kind: LayoutDecorationKind;
  segments: CubicSegment[];
  rect?: Rect;
  color: string;
  width: number;
}

/** One summary as drawn: its brace and its title box. */
export interface SceneSummary {
  id: string;
  braceSegments: CubicSegment[];
  boxRect: Rect;
  title: string;
  strokeColor: string;
  fillColor: string;
  textColor: string;
}

/** A sheet title drawn above the map. */
export interface SceneHeading {
  title: string;
  x: number;
  y: number;
}

/** A sheet as flat, fully styled primitives in scene units. */
export interface ExportScene {
  width: number;
  height: number;
  nodes: SceneNode[];
  edges: SceneEdge[];
  boundaries?: SceneBoundary[];
  decorations?: SceneDecoration[];
  summaries?: SceneSummary[];
  headings?: SceneHeading[];
  sheetTitle: string;
  canvasColor: string;
  branchColor: string;
  relationColor: string;
  textColor: string;
  labelSurface: string;
  labelText: string;
  labelBorder: string;
  /** −1 means fully rounded (half the label height). */
  labelRadius: number;
  labelStroke: number;
  labelUnderline: boolean;
}

/** What a scene shows: the whole document, one sheet or one branch. */
export type SceneScope =
  | { kind: 'document' }
  | { kind: 'sheet'; sheetId: string }
  | { kind: 'branch'; sheetId: string; nodeId: string };

/** Why a scene could not be built. */
export type SceneFailureCode = 'cancelled' | 'node-not-found' | 'scene-too-large' | 'scene-empty';

/** A built scene, or the reason none was built. */
export type SceneResult = { ok: true; scene: ExportScene } | { ok: false; code: SceneFailureCode; message: string };

/** Size of a title drawn on one line; the exporter passes the export font's measure. */
export type SceneMeasure = (title: string, bold: boolean) => { width: number; height: number };

/** How a scene is built: scope, margins, size limit, title measure and cancellation. */
export interface SceneOptions {
  scope?: SceneScope;
  padding?: number;
  maxEdge?: number;
  measure?: SceneMeasure;
  signal?: { readonly aborted: boolean };
}
