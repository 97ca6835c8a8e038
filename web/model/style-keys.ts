// Theme tokens: the style keys, the rule each value must satisfy, and the readers drawing code
// uses. Readers ignore a malformed token so that a theme with a stray value still draws.

import { hasOwn } from './json-data';

export const COLOUR_KEYS = [
  'canvas.background',
  'node.surface',
  'node.text',
  'node.color',
  'node.border',
  'root.surface',
  'root.text',
  'root.border',
  'branch.color',
  'branch.1',
  'branch.2',
  'branch.3',
  'branch.4',
  'branch.5',
  'branch.6',
  'relation.color',
  'relation.label.surface',
  'relation.label.text',
  'relation.label.border',
  'node.selected.surface',
  'node.selected.border',
  'node.hover.border',
] as const;

export const WIDTH_KEYS = ['line.width', 'node.border.width', 'relation.line.width'] as const;

export const ENUM_KEY_VALUES = {
  'line.shape': ['curve', 'straight', 'orthogonal'],
  'line.style': ['solid', 'dashed', 'dotted'],
  'relation.line.style': ['solid', 'dashed', 'dotted'],
  'node.border.style': ['solid', 'dashed', 'double', 'none'],
  'relation.label.style': ['pill', 'plain', 'tag', 'underline'],
} as const;

export type ColourKey = (typeof COLOUR_KEYS)[number];
export type WidthKey = (typeof WIDTH_KEYS)[number];
export type EnumKey = keyof typeof ENUM_KEY_VALUES;
export type StyleKey = ColourKey | WidthKey | EnumKey;
export type EnumValue<K extends EnumKey> = (typeof ENUM_KEY_VALUES)[K][number];

export type LineShape = EnumValue<'line.shape'>;
export type LineStyle = EnumValue<'line.style'>;
export type NodeBorderStyle = EnumValue<'node.border.style'>;
export type RelationLabelStyle = EnumValue<'relation.label.style'>;

export const STYLE_KEYS: readonly StyleKey[] = [...COLOUR_KEYS, ...WIDTH_KEYS, ...(Object.keys(ENUM_KEY_VALUES) as EnumKey[])];

export const THEME_COLOUR_PATTERN = /^#[0-9a-fA-F]{6}$/;
export const THEME_WIDTH_PATTERN = /^(?:[1-3](?:\.\d{1,2})?|4(?:\.0{1,2})?)px$/;

const colourKeys: ReadonlySet<string> = new Set(COLOUR_KEYS);
const widthKeys: ReadonlySet<string> = new Set(WIDTH_KEYS);
const enumValues: ReadonlyMap<string, readonly string[]> = new Map(Object.entries(ENUM_KEY_VALUES));

export function isColourKey(key: string): key is ColourKey {
  return colourKeys.has(key);
}

export function isWidthKey(key: string): key is WidthKey {
  return widthKeys.has(key);
}

export function isEnumKey(key: string): key is EnumKey {
  return enumValues.has(key);
}

export function isStyleKey(key: string): key is StyleKey {
  return isColourKey(key) || isWidthKey(key) || isEnumKey(key);
}

/** Null when the value is acceptable for the key, else the message shown to the user. */
export function styleValueError(key: string, value: unknown): string | null {
  if (typeof value !== 'string') return '图面样式的取值必须是字符串';
  if (isColourKey(key)) return THEME_COLOUR_PATTERN.test(value) ? null : `${key} 必须是 #RRGGBB`;
  if (isWidthKey(key)) return THEME_WIDTH_PATTERN.test(value) ? null : `${key} 必须是 1px 到 4px`;
  const words = enumValues.get(key);
  if (words) return words.includes(value) ? null : `${key} 只能是 ${words.join('、')}`;
  return `不支持的图面样式项 ${key}`;
}

export type ThemeTokens = { readonly [key: string]: string };

function token(tokens: ThemeTokens | undefined, key: string): unknown {
  return tokens && hasOwn(tokens, key) ? tokens[key] : undefined;
}

export function readColour(tokens: ThemeTokens | undefined, key: string): string | undefined {
  const value = token(tokens, key);
  return isColourKey(key) && typeof value === 'string' && THEME_COLOUR_PATTERN.test(value) ? value : undefined;
}

export function readWidth(tokens: ThemeTokens | undefined, key: string): number | undefined {
  const value = token(tokens, key);
  if (!isWidthKey(key) || typeof value !== 'string' || !THEME_WIDTH_PATTERN.test(value)) return undefined;
  return Number(value.slice(0, -2));
}

export function readEnum<K extends EnumKey>(tokens: ThemeTokens | undefined, key: K): EnumValue<K> | undefined {
  const value = token(tokens, key);
  const words: readonly string[] = ENUM_KEY_VALUES[key];
  return typeof value === 'string' && words.includes(value) ? (value as EnumValue<K>) : undefined;
}
