// The theme as the named palette slots of the editing canvas's style sheet.

import type { Theme } from './types';
import type { ColourKey } from './style-keys';
import { readColour, readEnum, readWidth } from './style-keys';
import { DASH_PATTERNS, RELATION_LABEL_STYLES } from './style-tables';
import { DEFAULT_BRANCH, DEFAULT_CANVAS, DEFAULT_NODE_SURFACE, DEFAULT_NODE_TEXT, DEFAULT_RELATION } from './style-resolution';

/** CSS custom properties to values. */
export type ScreenPalette = { [slot: string]: string };

const COPIED_COLOURS: readonly [ColourKey, string][] = [
  ['canvas.background', '--map-canvas'],
  ['node.surface', '--map-node-surface'],
  ['node.border', '--map-node-border'],
  ['root.surface', '--map-root-surface'],
  ['root.text', '--map-root-text'],
  ['root.border', '--map-root-border'],
  ['relation.color', '--map-relation'],
  ['relation.label.surface', '--map-label-surface'],
  ['relation.label.text', '--map-label-text'],
  ['relation.label.border', '--map-label-border'],
  ['node.selected.surface', '--map-node-selected-surface'],
  ['node.selected.border', '--map-node-selected-border'],
  ['node.hover.border', '--map-node-hover-border'],
];

/** Relative luminance of an sRGB colour written #RRGGBB. */
export function relativeLuminance(colour: string): number {
  const channel = (offset: number): number => {
    const c = parseInt(colour.slice(offset, offset + 2), 16) / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
}

/** Black or white, whichever contrasts more with the colour. */
export function contrastingText(colour: string): '#000000' | '#ffffff' {
  const l = relativeLuminance(colour);
  return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? '#000000' : '#ffffff';
}

const dashText = (pattern: readonly number[]): string => (pattern.length === 0 ? 'none' : pattern.join(' '));

/** The theme as the custom properties of the canvas's style sheet; empty without a theme. */
export function screenPalette(theme: Pick<Theme, 'tokens'> | null | undefined): ScreenPalette {
  if (!theme) return {};
  const tokens = theme.tokens;
  const copied: ScreenPalette = {};
  for (const [key, slot] of COPIED_COLOURS) {
    const colour = readColour(tokens, key);
    if (colour) copied[slot] = colour;
  }
  const nodeText = readColour(tokens, 'node.text') ?? readColour(tokens, 'node.color');
  if (nodeText) copied['--map-node-text'] = nodeText;
  const branch = readColour(tokens, 'branch.color');
  for (let slot = 1; slot <= 6; slot += 1) {
    const colour = readColour(tokens, `branch.${slot}`) ?? branch;
    if (colour) copied[`--map-branch-${slot}`] = colour;
  }
  if (branch) copied['--map-connector'] = branch;
  const widths: [string, string][] = [
    ['line.width', '--map-line-width'],
    ['node.border.width', '--map-node-border-width'],
    ['relation.line.width', '--map-relation-line-width'],
  ];
  for (const [key, slot] of widths) {
    const width = readWidth(tokens, key);
    if (width !== undefined) copied[slot] = `${width}px`;
  }
  const lineStyle = readEnum(tokens, 'line.style');
  if (lineStyle) copied['--map-line-dash'] = dashText(DASH_PATTERNS[lineStyle]);
  const relationStyle = readEnum(tokens, 'relation.line.style');
  if (relationStyle) copied['--map-relation-dash'] = dashText(DASH_PATTERNS[relationStyle]);
  const borderStyle = readEnum(tokens, 'node.border.style');
  if (borderStyle) {
    copied['--map-node-border-style'] = borderStyle;
    if (borderStyle === 'none') copied['--map-node-border-width'] = '0px';
  }
  const labelStyle = readEnum(tokens, 'relation.label.style');
  if (labelStyle) {
    const look = RELATION_LABEL_STYLES[labelStyle];
    copied['--map-label-radius'] = look.radius < 0 ? '999px' : `${look.radius}px`;
    copied['--map-label-border-width'] = look.underline ? '0 0 1.5px' : `${look.stroke}px`;
  }
  const nodeSurface = readColour(tokens, 'node.surface');
  if (nodeSurface) copied['--map-node-edit-surface'] = nodeSurface;

  if (Object.keys(copied).length === 0) return {};

  // Defaults for the missing slots, each following from the slots it derives from.
  const canvas = copied['--map-canvas'] ?? DEFAULT_CANVAS;
  const surface = copied['--map-node-surface'] ?? DEFAULT_NODE_SURFACE;
  const text = copied['--map-node-text'] ?? DEFAULT_NODE_TEXT;
  const border = copied['--map-node-border'] ?? text;
  const relation = copied['--map-relation'] ?? DEFAULT_RELATION;
  const palette: ScreenPalette = {
    '--map-canvas': canvas,
    '--map-node-surface': surface,
    '--map-node-text': text,
    '--map-root-surface': surface,
    '--map-node-border': border,
    '--map-relation': relation,
    '--map-root-text': text,
    '--map-root-border': copied['--map-root-surface'] ?? border,
    '--map-connector': DEFAULT_BRANCH,
    '--map-label-surface': canvas,
    '--map-label-text': relation,
    '--map-label-border': relation,
    '--map-node-selected-surface': surface,
    '--map-node-selected-border': text,
    '--map-node-hover-border': text,
    '--map-node-edit-surface': surface,
  };
  for (let slot = 1; slot <= 6; slot += 1) palette[`--map-branch-${slot}`] = DEFAULT_BRANCH;
  Object.assign(palette, copied);

  const selectedBorder = palette['--map-node-selected-border']!;
  palette['--map-focus'] = selectedBorder;
  palette['--map-drop-target'] = selectedBorder;
  palette['--map-node-selected-text'] = contrastingText(selectedBorder);
  return palette;
}
