// Checks of the values that commands carry. Each returns null when the value is acceptable, or
// the message of the first fault; the kernel refuses the command with COMMAND_REJECTED.

import { extensionsError } from './extension-keys';
import { hasOwn, isPlainObject, ownValue, setOwn } from './json-data';
import { styleValueError } from './style-keys';
import type { Asset, Link, NodeStyle, Note, SheetLayout, Theme } from './types';

/** The most style values a theme may set. */
export const MAX_THEME_TOKENS = 30;
/** The form of a theme id. */
export const THEME_ID_PATTERN = /^[A-Za-z0-9][A-Za-z0-9-]{0,63}$/;
/** The colours a topic's own style accepts (#RGB, #RRGGBB or #RRGGBBAA). */
export const NODE_COLOR_PATTERN = /^#(?:[0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$/;
/** The addresses a topic link accepts: http, https and mailto. */
export const LINK_PATTERN = /^(?:https?:\/\/\S+|mailto:\S+)$/;
/** The file types a topic may have attached. */
export const ATTACHMENT_MIME_TYPES: readonly string[] = [
  'image/png',
  'image/jpeg',
  'image/gif',
  'image/webp',
  'application/pdf',
  'text/plain',
  'application/octet-stream',
];

type Checked<T> = { ok: true; value: T } | { ok: false; message: string };
const bad = <T>(message: string): Checked<T> => ({ ok: false, message });

/** Checks a stored sheet layout and returns a copy of it. */
export function checkSheetLayout(value: unknown): Checked<SheetLayout> {
  if (!isPlainObject(value) || Object.keys(value).some((key) => key !== 'type' && key !== 'direction')) {
    return bad('布局只能包含 type 与 direction');
  }
  if (ownValue(value, 'type') !== 'mindmap') return bad('布局类型只能是 mindmap');
  const direction = ownValue(value, 'direction');
  if (direction !== 'right' && direction !== 'left' && direction !== 'both' && direction !== 'down') {
    return bad('布局方向只能是 right、left、both 或 down');
  }
  return { ok: true, value: { type: 'mindmap', direction } };
}

/** Checks a note and returns a copy of it. */
export function checkNote(value: unknown): Checked<Note> {
  if (!isPlainObject(value) || Object.keys(value).some((key) => key !== 'format' && key !== 'text')) {
    return bad('备注只能包含 format 与 text');
  }
  const format = ownValue(value, 'format');
  if (format !== 'plain' && format !== 'markdown') return bad('备注格式只能是 plain 或 markdown');
  const text = ownValue(value, 'text');
  if (typeof text !== 'string') return bad('备注文本必须是字符串');
  return { ok: true, value: { format, text } };
}

const STYLE_FIELDS = ['color', 'backgroundColor', 'fontWeight', 'shape'];

/** Checks a topic's own style and returns a copy holding only the set fields. */
export function checkNodeStyle(value: unknown): Checked<NodeStyle> {
  if (!isPlainObject(value)) return bad('不支持的样式字段 style');
  for (const key of Object.keys(value)) {
    if (!STYLE_FIELDS.includes(key)) return bad(`不支持的样式字段 ${key}`);
  }
  const style: NodeStyle = {};
  for (const key of ['color', 'backgroundColor'] as const) {
    if (!hasOwn(value, key)) continue;
    const colour = value[key];
    if (typeof colour !== 'string' || !NODE_COLOR_PATTERN.test(colour)) {
      return bad(`${key} 必须是 #RGB、#RRGGBB 或 #RRGGBBAA`);
    }
    style[key] = colour;
  }
  if (hasOwn(value, 'fontWeight')) {
    const weight = value.fontWeight;
    if (weight !== 'normal' && weight !== 'bold') return bad('fontWeight 只能是 normal 或 bold');
    style.fontWeight = weight;
  }
  if (hasOwn(value, 'shape')) {
    const shape = value.shape;
    if (shape !== 'rect' && shape !== 'roundrect' && shape !== 'pill') return bad('shape 只能是 rect、roundrect 或 pill');
    style.shape = shape;
  }
  return { ok: true, value: style };
}

/** Checks a topic's links and returns copies of them. */
export function checkLinks(value: unknown): Checked<Link[]> {
  if (!Array.isArray(value)) return bad('链接只允许 http、https 与 mailto');
  const links: Link[] = [];
  for (const item of value) {
    const href = isPlainObject(item) ? ownValue(item, 'href') : undefined;
    if (typeof href !== 'string' || !LINK_PATTERN.test(href)) return bad('链接只允许 http、https 与 mailto');
    const label = ownValue(item as object, 'label');
    if (label !== undefined && typeof label !== 'string') return bad('链接标签必须是字符串');
    links.push(label === undefined ? { href } : { href, label });
  }
  return { ok: true, value: links };
}

/** Checks a theme (id, style values, extensions) and returns a copy of it. */
export function checkTheme(value: unknown): Checked<Theme> {
  if (!isPlainObject(value)) return bad('图面样式无效');
  if (Object.keys(value).some((key) => key !== 'id' && key !== 'tokens' && key !== 'extensions')) {
    return bad('图面样式含有不能保存的字段');
  }
  const id = ownValue(value, 'id');
  if (typeof id !== 'string' || !THEME_ID_PATTERN.test(id)) return bad('图面样式编号无效');
  const tokens = ownValue(value, 'tokens');
  if (!isPlainObject(tokens)) return bad('图面样式缺少颜色');
  const keys = Object.keys(tokens);
  if (keys.length > MAX_THEME_TOKENS) return bad('图面样式项过多');
  const copy: Record<string, string> = {};
  for (const key of keys) {
    const error = styleValueError(key, tokens[key]);
    if (error) return bad(error);
    setOwn(copy, key, tokens[key]);
  }
  const theme: Theme = { id, tokens: copy };
  const extensions = ownValue(value, 'extensions');
  if (extensions !== undefined) {
    const error = extensionsError('图面样式', extensions);
    if (error) return bad(error);
    theme.extensions = extensions as Theme['extensions'];
  }
  return { ok: true, value: theme };
}

const ASSET_FIELDS = ['id', 'path', 'sha256', 'sizeBytes', 'mimeType', 'originalName', 'extensions'];
const SHA256 = /^[0-9a-f]{64}$/;
const ASSET_PATH = /^assets\/([0-9a-f]{64})\.[a-z0-9]+$/;

/** Checks an asset record and returns a copy of it. */
export function checkAsset(value: unknown): Checked<Asset> {
  if (!isPlainObject(value)) return bad('不支持的资源字段 asset');
  for (const key of Object.keys(value)) {
    if (!ASSET_FIELDS.includes(key)) return bad(`不支持的资源字段 ${key}`);
  }
  const { id, path, sha256, sizeBytes, mimeType } = value;
  if (typeof sha256 !== 'string' || !SHA256.test(sha256) || id !== `sha256:${sha256}`) {
    return bad('资源 ID 必须与 sha256 一致');
  }
  const match = typeof path === 'string' ? ASSET_PATH.exec(path) : null;
  if (!match) return bad('资源路径必须是 assets/<sha256>.<ext>');
  if (match[1] !== sha256) return bad('资源路径必须包含同一 sha256');
  if (typeof sizeBytes !== 'number' || !Number.isSafeInteger(sizeBytes) || sizeBytes < 0) return bad('资源大小无效');
  if (typeof mimeType !== 'string' || !ATTACHMENT_MIME_TYPES.includes(mimeType)) return bad('不支持的附件类型');
  const asset: Asset = { id: id as string, path: path as string, sha256, sizeBytes, mimeType };
  if (hasOwn(value, 'originalName')) {
    if (typeof value.originalName !== 'string') return bad('资源原始文件名必须是字符串');
    asset.originalName = value.originalName;
  }
  if (hasOwn(value, 'extensions')) {
    const error = extensionsError('资源', value.extensions);
    if (error) return bad(error);
    asset.extensions = value.extensions as Asset['extensions'];
  }
  return { ok: true, value: asset };
}

/** The refusal when AI data is not JSON data. */
export const AI_DATA_MESSAGE = 'AI 扩展必须是 JSON 数据';
