// The text recovery copy of a document: its portable JSON (no attachment bytes), under a file
// name that says so, for when the local store cannot be trusted with the document any more.

import type { Document } from '../model/index';

/** What a text recovery copy's file name ends with. */
export const TEXT_RECOVERY_SUFFIX = '-正文恢复-不含附件.nodera.json';
/** Shown after a text recovery copy was written. */
export const TEXT_RECOVERY_NOTE = '正文恢复 JSON 不含附件字节；图片等附件需另行保留。';

const NOT_IN_BASE = /[^A-Za-z0-9_\-\u4e00-\u9fff]+/g;
const BASE_LENGTH = 64;

/** The base of an export file name: the title's letters, digits, "_", "-" and CJK ideographs, runs of anything else as one "-". */
export function exportFileBase(title: string): string {
  const base = title.replace(NOT_IN_BASE, '-').replace(/^-+|-+$/g, '').slice(0, BASE_LENGTH);
  return base === '' ? 'nodera-export' : base;
}

/** A text recovery copy: the file name and the document as JSON with two-space indentation and a final line feed. */
export function textRecoveryCopy(document: Document): { fileName: string; text: string } {
  return { fileName: exportFileBase(document.title) + TEXT_RECOVERY_SUFFIX, text: `${JSON.stringify(document, null, 2)}\n` };
}
