// Turning the bytes of a text file into text: strictly for the importers (a byte-order mark, an XML
// declaration, UTF-8, then GB18030), and leniently for format detection, which only looks at the
// head of a file and must not fail on it.

/** Decoded text with the encoding it was read in (`fallback` when it was not UTF-8 or UTF-16), or why it could not be decoded. */
export type DecodedText = { ok: true; text: string; encoding: string; fallback: boolean } | { ok: false; message: string };

import { decodeUnmarkedUtf16Xml } from './unmarked-utf16-xml';

const NOT_TEXT = '文件不是有效的文本编码，无法导入';

/** Strict decoding in one encoding; undefined when the bytes are not valid in it or the label is unknown. */
function strict(label: string, bytes: Uint8Array): string | undefined {
  try {
    return new TextDecoder(label, { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return undefined;
  }
}

function knownEncoding(label: string): boolean {
  try {
    new TextDecoder(label);
    return true;
  } catch {
    return false;
  }
}

function withoutMark(text: string): string {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

function decoded(text: string | undefined, encoding: string, fallback: boolean, message: string): DecodedText {
  // A NUL character is never part of a text file the importers read.
  if (text === undefined || text.includes('\0')) return { ok: false, message };
  return { ok: true, text: withoutMark(text), encoding, fallback };
}

const MARKS: readonly { bytes: readonly number[]; encoding: string; message: string }[] = [
  { bytes: [0xef, 0xbb, 0xbf], encoding: 'utf-8', message: '文件不是有效的 UTF-8 编码' },
  { bytes: [0xff, 0xfe], encoding: 'utf-16le', message: '文件不是有效的 UTF-16LE 编码' },
  { bytes: [0xfe, 0xff], encoding: 'utf-16be', message: '文件不是有效的 UTF-16BE 编码' },
];

function markOf(bytes: Uint8Array): (typeof MARKS)[number] | undefined {
  return MARKS.find((mark) => mark.bytes.every((byte, i) => bytes[i] === byte));
}

const XML_ENCODING = /^\s*<\?xml\s[^>]*?\bencoding\s*=\s*(["'])([A-Za-z0-9._-]+)\1/;

/** The encoding named by the XML declaration in the first 512 bytes, if any. */
function declaredXmlEncoding(bytes: Uint8Array): string | undefined {
  let head = '';
  const end = Math.min(bytes.length, 512);
  for (let i = 0; i < end; i += 1) head += String.fromCharCode(bytes[i]!);
  return XML_ENCODING.exec(head)?.[2];
}

/**
 * Decodes a text file strictly: a byte-order mark decides; for XML the declared encoding; else
 * UTF-8, then GB18030 (`fallback`). A NUL character in the text is a failure.
 */
export function decodeText(bytes: Uint8Array, options: { xml?: boolean } = {}): DecodedText {
  const mark = markOf(bytes);
  if (mark) return decoded(strict(mark.encoding, bytes.subarray(mark.bytes.length)), mark.encoding, false, mark.message);
  const unmarked = options.xml ? decodeUnmarkedUtf16Xml(bytes) : null;
  if (unmarked) return unmarked;
  const declared = options.xml ? declaredXmlEncoding(bytes) : undefined;
  if (declared !== undefined) {
    if (!knownEncoding(declared)) return { ok: false, message: `不支持的 XML 字符编码：${declared}` };
    const name = declared.toLowerCase();
    return decoded(strict(declared, bytes), name, name !== 'utf-8' && name !== 'utf8', `文件无法按 XML 声明的 ${declared} 编码解码`);
  }
  const utf8 = strict('utf-8', bytes);
  if (utf8 !== undefined && !utf8.includes('\0')) return decoded(utf8, 'utf-8', false, NOT_TEXT);
  return decoded(strict('gb18030', bytes), 'gb18030', true, NOT_TEXT);
}

/** Decodes the head of a file for detection; never fails (bad sequences become replacement characters). */
export function decodeLeniently(head: Uint8Array): string {
  let text: string | undefined;
  if (head[0] === 0xff && head[1] === 0xfe) text = new TextDecoder('utf-16le', { ignoreBOM: true }).decode(evenLength(head.subarray(2)));
  else if (head[0] === 0xfe && head[1] === 0xff) text = new TextDecoder('utf-16be', { ignoreBOM: true }).decode(evenLength(head.subarray(2)));
  else if (head[0] === 0xef && head[1] === 0xbb && head[2] === 0xbf) text = new TextDecoder('utf-8', { ignoreBOM: true }).decode(head.subarray(3));
  else {
    // The head may end inside a character.
    for (let cut = 0; cut <= 3 && text === undefined && cut <= head.length; cut += 1) text = strict('utf-8', head.subarray(0, head.length - cut));
    text ??= strict('gb18030', head) ?? new TextDecoder('utf-8', { ignoreBOM: true }).decode(head);
  }
  return withoutMark(text);
}

function evenLength(bytes: Uint8Array): Uint8Array {
  return bytes.length % 2 === 0 ? bytes : bytes.subarray(0, bytes.length - 1);
}
