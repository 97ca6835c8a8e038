// XML in UTF-16 without a byte-order mark, recognised by its first characters "<?" as XML's own
// encoding autodetection does (3C 00 3F 00 little-endian, 00 3C 00 3F big-endian).

import type { DecodedText } from './decode-text';

/** The UTF-16 form of an unmarked XML text, or null when the bytes do not start that way. */
export function unmarkedUtf16Encoding(bytes: Uint8Array): 'utf-16le' | 'utf-16be' | null {
  if (bytes.length < 4) return null;
  const [a, b, c, d] = bytes;
  if (a === 0x3c && b === 0 && c === 0x3f && d === 0) return 'utf-16le';
  if (a === 0 && b === 0x3c && c === 0 && d === 0x3f) return 'utf-16be';
  return null;
}

/**
 * Decodes unmarked UTF-16 XML strictly, as a fallback decoding; null when the bytes are not
 * unmarked UTF-16 XML. Text holding U+0000 counts as a failure, as for every decoded text.
 */
export function decodeUnmarkedUtf16Xml(bytes: Uint8Array): DecodedText | null {
  const encoding = unmarkedUtf16Encoding(bytes);
  if (!encoding) return null;
  const label = encoding === 'utf-16le' ? 'UTF-16LE' : 'UTF-16BE';
  try {
    const text = new TextDecoder(encoding, { fatal: true }).decode(bytes);
    if (text.includes('\u0000')) return { ok: false, message: `文件不是有效的 ${label} 编码` };
    return { ok: true, text, encoding, fallback: true };
  } catch {
    return { ok: false, message: `文件不是有效的 ${label} 编码` };
  }
}
