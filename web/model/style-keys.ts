// Theme tokens: the style keys, the rule each value must satisfy, and the readers drawing code
// uses. Readers ignore a malformed token so that a theme with a stray value still draws.

import { hasOwn } from './json-data';

/** The style keys whose values are colours (#RRGGBB). */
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

/** The style keys whose values are line widths (1px to 4px). */
export const WIDTH_KEYS = ['line.width', 'node.border.width', 'relation.line.width'] as const;

/** The style keys that take one of a few words, with those words. */
export const ENUM_KEY_VALUES = {
  'line.shape': ['curve', 'straight', 'orthogonal'],
  'line.style': ['solid', 'dashed', 'dotted'],
  'relation.line.style': ['solid', 'dashed', 'dotted'],
  'node.border.style': ['solid', 'dashed', 'double', 'none'],
  'relation.label.style': ['pill', 'plain', 'tag', 'underline'],
} as const;

/** A style key holding a colour. */
export type ColourKey = (typeof COLOUR_KEYS)[number];
/** A style key holding a line width. */
export type WidthKey = (typeof WIDTH_KEYS)[number];
/** A style key holding one of a few words. */
export type EnumKey = keyof typeof ENUM_KEY_VALUES;
/** Any style key a theme may set. */
export type StyleKey = ColourKey | WidthKey | EnumKey;
/** The words a given enumerated style key accepts. */
export type EnumValue<K extends EnumKey> = (typeof ENUM_KEY_VALUES)[K][number];

/** How parent-child connectors are drawn: curved, straight or orthogonal. */
export type LineShape = EnumValue<'line.shape'>;
/** Solid, dashed or dotted lines. */
export type LineStyle = EnumValue<'line.style'>;
/** How a topic's frame is drawn, or that it has none. */
export type NodeBorderStyle = EnumValue<'node.border.style'>;
/** How a relation's label is framed. */
export type RelationLabelStyle = EnumValue<'relation.label.style'>;

/** Every style key, colours first. */
export const STYLE_KEYS: readonly StyleKey[] = [...COLOUR_KEYS, ...WIDTH_KEYS, ...(Object.keys(ENUM_KEY_VALUES) as EnumKey[])];

/** The form of a colour value in a theme. */
export const THEME_COLOUR_PATTERN = /^#[0-9a-fA-F]{6}$/;
/** The form of a line width in a theme: 1px to 4px, up to two decimals. */
export const THEME_WIDTH_PATTERN = /^(?:[1-3](?:\.\d{1,2})?|4(?:\.0{1,2})?)px$/;

const colourKeys: ReadonlySet<string> = new Set(COLOUR_KEYS);
const widthKeys: ReadonlySet<string> = new Set(WIDTH_KEYS);
const enumValues: ReadonlyMap<string, readonly string[]> = new Map(Object.entries(ENUM_KEY_VALUES));

/** Whether the key holds a colour. */
export function isColourKey(key: string): key is ColourKey {
  return colourKeys.has(key);
}

/** Whether the key holds a line width. */
export function isWidthKey(key: string): key is WidthKey {
  return widthKeys.has(key);
}

/** Whether the key holds one of a few words. */
export function isEnumKey(key: string): key is EnumKey {
  return enumValues.has(key);
}

/** Whether a theme may set this key. */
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

/** A theme's values by style key, as read by drawing code. */
export type ThemeTokens = { readonly [key: string]: string };

function token(tokens: ThemeTokens | undefined, key: string): unknown {
  return tokens && hasOwn(tokens, key) ? tokens[key] : undefined;
}

/** The colour a theme sets for the key, or undefined when unset or malformed. */
export function readColour(tokens: ThemeTokens | undefined, key: string): string | undefined {
  const value = token(tokens, key);
  return isColourKey(key) && typeof value === 'string' && THEME_COLOUR_PATTERN.test(value) ? value : undefined;
}

/** The line width in canvas units a theme sets for the key, or undefined when unset or malformed. */
export function readWidth(tokens: ThemeTokens | undefined, key: string): number | undefined {
  const value = token(tokens, key);
  if (!isWidthKey(key) || typeof value !== 'string' || !THEME_WIDTH_PATTERN.test(value)) return undefined;
  return Number(value.slice(0, -2));
}

/** The word a theme sets for the key, or undefined when unset or not one of its words. */
export function readEnum<K extends EnumKey>(tokens: ThemeTokens | undefined, key: K): EnumValue<K> | undefined {
  const value = token(tokens, key);
  const words: readonly string[] = ENUM_KEY_VALUES[key];
  return typeof value === 'string' && words.includes(value) ? (value as EnumValue<K>) : undefined;
}
