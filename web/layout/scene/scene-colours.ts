// The scene-wide colours and line styles a sheet is drawn with, resolved once per build.

import {
  DASH_PATTERNS,
  DEFAULT_BRANCH,
  DEFAULT_NODE_SURFACE,
  DEFAULT_NODE_TEXT,
  canvasColour,
  readColour,
  readEnum,
  readWidth,
  resolveRelationLook,
  DEFAULT_LINE_WIDTH,
  type LineShape,
  type Theme,
} from '../../model/index';

/** The colours and line styles shared by everything in one scene. */
export interface SceneColours {
  canvas: string;
  nodeSurface: string;
  nodeText: string;
  nodeBorder: string;
  /** Root colours have no default: they apply to the export root only when the theme sets them. */
  rootSurface?: string;
  rootText?: string;
  rootBorder?: string;
  branch: string;
  lineWidth: number;
  lineDash: number[];
  lineShape: LineShape;
  relation: string;
  relationWidth: number;
  relationDash: number[];
  labelSurface: string;
  labelText: string;
  labelBorder: string;
  /** −1 for fully rounded. */
  labelRadius: number;
  labelStroke: number;
  labelUnderline: boolean;
}

/** Resolves the scene-wide colours from a theme, with the defaults for what it leaves out. */
export function resolveSceneColours(theme: Pick<Theme, 'tokens'> | null | undefined): SceneColours {
  const tokens = theme?.tokens;
  const nodeText = readColour(tokens, 'node.text') ?? readColour(tokens, 'node.color') ?? DEFAULT_NODE_TEXT;
  const relation = resolveRelationLook(theme);
  return {
    canvas: canvasColour(theme),
    nodeSurface: readColour(tokens, 'node.surface') ?? DEFAULT_NODE_SURFACE,
    nodeText,
    nodeBorder: readColour(tokens, 'node.border') ?? nodeText,
    rootSurface: readColour(tokens, 'root.surface'),
    rootText: readColour(tokens, 'root.text'),
    rootBorder: readColour(tokens, 'root.border'),
    branch: readColour(tokens, 'branch.color') ?? DEFAULT_BRANCH,
    lineWidth: readWidth(tokens, 'line.width') ?? DEFAULT_LINE_WIDTH,
    lineDash: [...DASH_PATTERNS[readEnum(tokens, 'line.style') ?? 'solid']],
    lineShape: readEnum(tokens, 'line.shape') ?? 'curve',
    relation: relation.colour,
    relationWidth: relation.width,
    relationDash: [...relation.dash],
    labelSurface: relation.label.surface,
    labelText: relation.label.text,
    labelBorder: relation.label.border,
    labelRadius: relation.label.style === 'pill' ? -1 : relation.label.radius,
    labelStroke: relation.label.stroke,
    labelUnderline: relation.label.underline,
  };
}
