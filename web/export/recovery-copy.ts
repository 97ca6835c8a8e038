// The text recovery copy of a document: its portable JSON (no attachment bytes), under a file
// name that says so, for when the local store cannot be trusted with the document any more.

import type { Document } from '../model/index';
import { fileNameBase } from './file-name-base';

/** What a text recovery copy's file name ends with. */
export const TEXT_RECOVERY_SUFFIX = '-正文恢复-不含附件.nodera.json';
/** Shown after a text recovery copy was written. */
export const TEXT_RECOVERY_NOTE = '正文恢复 JSON 不含附件字节；图片等附件需另行保留。';

/** A text recovery copy: the file name and the document as JSON with two-space indentation and a final line feed. */
export function textRecoveryCopy(document: Document): { fileName: string; text: string } {
  return { fileName: fileNameBase(document.title) + TEXT_RECOVERY_SUFFIX, text: `${JSON.stringify(document, null, 2)}\n` };
}
