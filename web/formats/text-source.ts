// The decoded text an importer of a text format reads, and the report entries its decoding earns.

import { checkSourceSize } from './import-report';
import type { ImportContext } from './import-report';
import type { DecodedText } from './decode-text';


/** A text file as an importer receives it: its size and its decoding. */
export interface TextSource {
  byteLength: number;
  decoded: DecodedText;
}

/** The entry added when a text was read in a legacy encoding. */
export function encodingFallbackMessage(encoding: string): string {
  return `已按 ${encoding} 兼容编码读取原文件；请核对特殊字符`;
}

/**
 * The text of `source` after the size check; a decoding failure stops with `invalidCode`, a
 * fallback decoding adds `encoding-fallback` (worded by `fallbackMessage`).
 */
export function readTextSource(
  context: ImportContext,
  source: TextSource,
  invalidCode: string,
  fallbackMessage: (encoding: string) => string = encodingFallbackMessage,
): string {
  checkSourceSize(context.log, source.byteLength, context.limits);
  const decoded = source.decoded;
  if (!decoded.ok) context.log.stop(invalidCode, decoded.message);
  if (decoded.fallback) context.log.add('info', 'encoding-fallback', fallbackMessage(decoded.encoding), 'none');
  return decoded.text;
}

/** The text with runs of CR, LF and tabs turned into one blank, trimmed: one line of a title. */
export function singleLine(text: string): string {
  return (/[\r\n\t]/.test(text) ? text.replace(/[\r\n\t]+/g, ' ') : text).trim();
}
