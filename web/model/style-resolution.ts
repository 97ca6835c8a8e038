// What is drawn for a topic, a connector, a relation and the canvas: the topic's own style first,
// then the document theme's token, then the built-in default.

import { DASH_PATTERNS, NODE_BORDER_STYLES, RELATION_LABEL_STYLES, labelRadius } from './style-tables';
import type { LineShape, RelationLabelStyle, ThemeTokens } from './style-keys';
import { readColour, readEnum, readWidth } from './style-keys';
import type { NodeStyle, Theme } from './types';

/** The canvas colour when the theme sets none. */
export const DEFAULT_CANVAS = '#FAFBF8';
/** A topic's fill when neither its style nor the theme sets one. */
export const DEFAULT_NODE_SURFACE = '#E8F2ED';
/** A topic's text colour when neither its style nor the theme sets one. */
export const DEFAULT_NODE_TEXT = '#173F32';
/** The connector colour when the theme sets none. */
export const DEFAULT_BRANCH = '#71947F';
/** The relation line colour when the theme sets none. */
export const DEFAULT_RELATION = '#5F6F67';
/** The connector and relation width when the theme sets none. */
export const DEFAULT_LINE_WIDTH = 1.5;
/** The dash pattern of a relation line when the theme sets no line style. */
export const DEFAULT_RELATION_DASH: readonly number[] = [4, 3];

type ThemeLike = Pick<Theme, 'tokens'> | null | undefined;
const tokensOf = (theme: ThemeLike): ThemeTokens | undefined => theme?.tokens;

/** The frame drawn round a topic. */
export interface TopicFrame {
  colour: string;
  /** 0 when no frame is drawn. */
  width: number;
  dash: readonly number[];
  /** For a double frame: the inner line's inset; both lines are 1 wide. */
  doubleInset?: number;
}

/** What is drawn for a topic: fill, text colour, weight and frame. */
export interface TopicLook {
  background: string;
  text: string;
  bold: boolean;
  frame: TopicFrame;
}

/** The canvas background of the theme. */
export function canvasColour(theme: ThemeLike): string {
  return readColour(tokensOf(theme), 'canvas.background') ?? DEFAULT_CANVAS;
}

/** How a topic is drawn: its own style, then the theme's root or topic tokens, then the defaults. */
export function resolveTopicLook(theme: ThemeLike, style: NodeStyle | undefined, isRoot: boolean): TopicLook {
  const tokens = tokensOf(theme);
  const text =
    style?.color ??
    (isRoot ? readColour(tokens, 'root.text') : undefined) ??
    readColour(tokens, 'node.text') ??
    readColour(tokens, 'node.color') ??
    DEFAULT_NODE_TEXT;
  const background =
    style?.backgroundColor ??
    (isRoot ? readColour(tokens, 'root.surface') : undefined) ??
    readColour(tokens, 'node.surface') ??
    DEFAULT_NODE_SURFACE;
  const frameColour =
    style?.color ??
    (isRoot ? (readColour(tokens, 'root.border') ?? readColour(tokens, 'root.surface')) : undefined) ??
    readColour(tokens, 'node.border') ??
    text;
  const borderStyle = readEnum(tokens, 'node.border.style') ?? 'solid';
  const look = NODE_BORDER_STYLES[borderStyle];
  let frame: TopicFrame;
  if (!look.drawn) {
    frame = { colour: frameColour, width: 0, dash: [] };
  } else if (look.double) {
    const width = readWidth(tokens, 'node.border.width') ?? 3;
    frame = { colour: frameColour, width: 1, dash: [], doubleInset: Math.max(2, Math.round(width) - 1) };
  } else {
    frame = { colour: frameColour, width: readWidth(tokens, 'node.border.width') ?? 1, dash: look.dash };
  }
  return { background, text, bold: style?.fontWeight === 'bold', frame };
}

/** Corner radius of a topic box of the given size. */
export function topicCornerRadius(style: NodeStyle | undefined, width: number, height: number): number {
  if (style?.shape === 'pill') return Math.min(width, height) / 2;
  if (style?.shape === 'rect') return 3;
  return 8;
}

/** How the connectors of a branch are drawn. */
export interface ConnectorLook {
  colour: string;
  width: number;
  dash: readonly number[];
  shape: LineShape;
}

/** The parent-child connectors of a branch in colour slot `slot` (1 to 6). */
export function resolveConnectorLook(theme: ThemeLike, slot: number): ConnectorLook {
  const tokens = tokensOf(theme);
  return {
    colour: readColour(tokens, `branch.${slot}`) ?? readColour(tokens, 'branch.color') ?? DEFAULT_BRANCH,
    width: readWidth(tokens, 'line.width') ?? DEFAULT_LINE_WIDTH,
    dash: DASH_PATTERNS[readEnum(tokens, 'line.style') ?? 'solid'],
    shape: readEnum(tokens, 'line.shape') ?? 'curve',
  };
}

/** How relation lines and their labels are drawn. */
export interface RelationLook {
  colour: string;
  width: number;
  dash: readonly number[];
  label: {
    style: RelationLabelStyle;
    surface: string;
    text: string;
    border: string;
    radius: number;
    stroke: number;
    underline: boolean;
  };
}

/** How the theme draws relation lines and labels, with the defaults for what it leaves unset. */
export function resolveRelationLook(theme: ThemeLike): RelationLook {
  const tokens = tokensOf(theme);
  const colour = readColour(tokens, 'relation.color') ?? DEFAULT_RELATION;
  const lineStyle = readEnum(tokens, 'relation.line.style');
  const labelStyle = readEnum(tokens, 'relation.label.style') ?? 'pill';
  const shape = RELATION_LABEL_STYLES[labelStyle];
  return {
    colour,
    width: readWidth(tokens, 'relation.line.width') ?? readWidth(tokens, 'line.width') ?? DEFAULT_LINE_WIDTH,
    dash: lineStyle === undefined ? DEFAULT_RELATION_DASH : DASH_PATTERNS[lineStyle],
    label: {
      style: labelStyle,
      surface: readColour(tokens, 'relation.label.surface') ?? canvasColour(theme),
      text: readColour(tokens, 'relation.label.text') ?? colour,
      border: readColour(tokens, 'relation.label.border') ?? colour,
      radius: labelRadius(labelStyle),
      stroke: shape.stroke,
      underline: shape.underline,
    },
  };
}
