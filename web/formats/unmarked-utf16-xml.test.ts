import { describe, expect, it } from 'vitest';
import { utf8Source } from '../test-fixtures/import-sources';
import { importOpml } from './import-opml';
import { decodeUnmarkedUtf16Xml } from './unmarked-utf16-xml';

function utf16(text: string, bigEndian: boolean): Uint8Array {
  const bytes = new Uint8Array(text.length * 2);
  for (let index = 0; index < text.length; index += 1) {
    const code = text.charCodeAt(index);
    bytes[index * 2 + (bigEndian ? 1 : 0)] = code & 0xff;
    bytes[index * 2 + (bigEndian ? 0 : 1)] = code >> 8;
  }
  return bytes;
}

const OPML = '<?xml version="1.0" encoding="UTF-16"?><opml version="2.0"><body><outline text="订阅"/></body></opml>';

describe('decodeUnmarkedUtf16Xml', () => {
  it.each([
    ['little-endian', false, 'utf-16le'],
    ['big-endian', true, 'utf-16be'],
  ])('decodes %s XML without a byte-order mark as a fallback, and the OPML importer reads it', (_name, bigEndian, encoding) => {
    const bytes = utf16(OPML, bigEndian);
    const decoded = decodeUnmarkedUtf16Xml(bytes);
    expect(decoded).toEqual({ ok: true, text: OPML, encoding, fallback: true });
    const result = importOpml({ byteLength: bytes.length, decoded: decoded! }, {});
    expect(result.ok && result.document.sheets[0]!.nodes[1]!.title).toBe('订阅');
    expect(result.report.issues[0]).toMatchObject({ code: 'encoding-fallback', message: `已按 ${encoding} 兼容编码读取原文件；请核对特殊字符` });
  });

  it.each([
    ['UTF-8 XML', utf8Source(OPML).decoded.text, null],
    ['a lone surrogate', null, { ok: false, message: '文件不是有效的 UTF-16LE 编码' }],
    ['a character U+0000', null, { ok: false, message: '文件不是有效的 UTF-16LE 编码' }],
  ])('leaves or refuses %s', (name, text, expected) => {
    const bytes =
      text !== null
        ? new TextEncoder().encode(text)
        : name === 'a lone surrogate'
          ? new Uint8Array([0x3c, 0, 0x3f, 0, 0x00, 0xd8, 0x41, 0])
          : new Uint8Array([0x3c, 0, 0x3f, 0, 0, 0]);
    expect(decodeUnmarkedUtf16Xml(bytes)).toEqual(expected);
  });
});
