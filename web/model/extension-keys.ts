// Extension keys the system reserves, and the check of an extensions object arriving in a command.

import { isJsonData, isPlainObject } from './json-data';

/** The form of an extension key: dotted, namespaced words. */
export const EXTENSION_KEY_PATTERN = /^[A-Za-z][A-Za-z0-9_-]*(?:\.[A-Za-z0-9_-]+)+$/;

/** The key of a sheet's or topic's structure and direction. */
export const LAYOUT_EXTENSION = 'org.nodera.layout';
/** The key of a sheet's boundaries and summaries. */
export const GROUPS_EXTENSION = 'org.nodera.groups';
/** The key of a topic's manual canvas offset. */
export const CANVAS_EXTENSION = 'org.nodera.canvas';
/** The key of how a topic's pictures are placed. */
export const IMAGE_LAYOUT_EXTENSION = 'org.nodera.image-layout';
/** The key of a relation's hand-shaped curve. */
export const CURVE_EXTENSION = 'org.nodera.curve';
/** The key of the data AI features keep on a document or topic. */
export const AI_EXTENSION = 'org.nodera.ai';
/** The key of which topics a presentation shows. */
export const STAGE_VISIBILITY_EXTENSION = 'nodera.stage.visibility';
/** The key of a presenter's private note on a topic. */
export const STAGE_PRIVATE_NOTE_EXTENSION = 'nodera.stage.privateNote';
/** The keys importers keep the source format's own data under, by format. */
export const IMPORT_EXTENSIONS = {
  opml: 'org.nodera.import.opml',
  freemind: 'org.nodera.import.freemind',
  xmind: 'org.nodera.import.xmind',
  markdown: 'org.nodera.import.markdown',
} as const;

/** Whether the key has the form of an extension key. */
export function isExtensionKey(key: string): boolean {
  return EXTENSION_KEY_PATTERN.test(key);
}

/**
 * Null when `value` is a valid extensions object, else the message for the first fault, worded
 * with `subject` (for example "资源" or "图面样式").
 */
export function extensionsError(subject: string, value: unknown): string | null {
  if (!isPlainObject(value)) return `${subject}的扩展字段无效`;
  for (const key of Object.keys(value)) {
    if (!isExtensionKey(key)) return `${subject}的扩展键名 ${key} 无效`;
    if (!isJsonData(value[key])) return `${subject}的扩展值必须是 JSON 数据`;
  }
  return null;
}
