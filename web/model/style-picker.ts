// The style picker's decisions: which theme a preset choice or a line-shape choice produces, and
// the preview swatch of a preset card.

import { jsonEqual, setOwn } from './json-data';
import type { LineShape, NodeBorderStyle, ThemeTokens } from './style-keys';
import { readColour, readEnum } from './style-keys';
import { RELATION_LABEL_STYLES, labelRadius } from './style-tables';
import { findThemePreset } from './theme-presets';
import type { Theme } from './types';

/** The theme to send with `document.setTheme`, or nothing to send when it would change nothing. */
export type ThemeChoice = { send: false } | { send: true; theme: Theme | null };

/**
 * Choosing a preset (or no preset, with null). The current theme's line shape survives a preset
 * choice, so that switching colours does not undo a shape the user picked.
 */
export function chooseThemePreset(current: Theme | null | undefined, presetId: string | null): ThemeChoice {
  if (presetId === null) return current ? { send: true, theme: null } : { send: false };
  const preset = findThemePreset(presetId);
  if (!preset) return { send: false };
  const tokens: Record<string, string> = { ...preset.tokens };
  const shape = readEnum(current?.tokens, 'line.shape');
  if (shape) tokens['line.shape'] = shape;
  const theme: Theme = { id: preset.id, tokens };
  if (current && current.id === theme.id && jsonEqual(current.tokens, theme.tokens)) return { send: false };
  return { send: true, theme };
}

/** The theme after the line-shape control: the current tokens with the new shape. */
export function themeWithLineShape(current: Theme | null | undefined, shape: LineShape): Theme {
  const tokens: Record<string, string> = {};
  if (current) {
    for (const key of Object.keys(current.tokens)) setOwn(tokens, key, current.tokens[key]);
  }
  tokens['line.shape'] = shape;
  return { id: current?.id ?? 'custom', tokens };
}

/** The colours and line looks a style picker swatch shows for a theme. */
export interface PresetSwatch {
  canvas: string | undefined;
  surface: string | undefined;
  border: string | undefined;
  borderStyle: NodeBorderStyle | undefined;
  lineStyle: string | undefined;
  lineColour: string | undefined;
  labelSurface: string | undefined;
  labelBorder: string | undefined;
  labelRadius: number;
  /** CSS border width of the label ("0 0 2px" for an underline). */
  labelBorderWidth: string;
}

/** The swatch of a theme: its canvas, root topic, connector and relation label. */
export function presetSwatch(tokens: ThemeTokens): PresetSwatch {
  const labelStyle = readEnum(tokens, 'relation.label.style') ?? 'pill';
  const look = RELATION_LABEL_STYLES[labelStyle];
  return {
    canvas: readColour(tokens, 'canvas.background'),
    surface: readColour(tokens, 'root.surface'),
    border: readColour(tokens, 'root.border') ?? readColour(tokens, 'node.border'),
    borderStyle: readEnum(tokens, 'node.border.style'),
    lineStyle: readEnum(tokens, 'line.style'),
    lineColour: readColour(tokens, 'branch.color'),
    labelSurface: readColour(tokens, 'relation.label.surface'),
    labelBorder: readColour(tokens, 'relation.label.border'),
    labelRadius: labelRadius(labelStyle),
    labelBorderWidth: look.underline ? '0 0 2px' : `${look.stroke}px`,
  };
}
