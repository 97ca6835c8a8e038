// The XML reader every importer shares. Hand-written and iterative: it never expands a DTD (any
// DOCTYPE or ENTITY declaration is refused), keeps unknown named entities as written, refuses
// character references to non-characters such as U+0000, and holds open elements on an explicit
// stack, so neither a billion-laughs file nor 100,000 nested elements can exhaust memory or the
// call stack. It scans the text once with indexOf and character codes.

import { isXmlChar } from './xml-char';

/** One element of a parsed XML tree. */
export interface XmlElement {
  /** The name as written, prefix included ("xhtml:body"). */
  name: string;
  /** Attribute names as written to their decoded values (a prototype-free object). */
  attrs: Record<string, string>;
  /** The child elements in order. */
  children: XmlElement[];
  /** Child elements and text pieces in document order. */
  content: (XmlElement | string)[];
  /** All direct text of the element joined. */
  text: string;
}

/** The outcome of reading an XML text. */
export type XmlParseResult = { ok: true; root: XmlElement } | { ok: false; message: string };

/** The most elements that may be open at once. */
export const MAX_XML_DEPTH = 4096;

/** Named entities read as characters; any other named entity is kept as written. */
const NAMED_ENTITIES: Readonly<Record<string, string>> = Object.freeze(
  Object.assign(Object.create(null) as Record<string, string>, {
    lt: '<',
    gt: '>',
    amp: '&',
    quot: '"',
    apos: "'",
    nbsp: '\u00a0',
    ndash: '\u2013',
    mdash: '\u2014',
    ldquo: '\u201c',
    rdquo: '\u201d',
    lsquo: '\u2018',
    rsquo: '\u2019',
    hellip: '\u2026',
    copy: '\u00a9',
    reg: '\u00ae',
    trade: '\u2122',
  }),
);

const ATTRIBUTE_ENTITY_SPAN = 32;
const NAME_START_EXTRA = /[\p{L}\p{Nl}]/u;
const NAME_PART_EXTRA = /[\p{L}\p{Nl}\p{M}\p{Nd}]/u;

class XmlError extends Error {}

function isAsciiNameStart(code: number): boolean {
  return (code >= 97 && code <= 122) || (code >= 65 && code <= 90) || code === 95 || code === 58;
}

function isAsciiNamePart(code: number): boolean {
  return isAsciiNameStart(code) || (code >= 48 && code <= 57) || code === 45 || code === 46;
}

function isSpace(code: number): boolean {
  return code === 32 || code === 10 || code === 9 || code === 13;
}

/** The end of the name that starts at `start`, or `start` itself when none starts there. */
function nameEnd(text: string, start: number): number {
  let index = start;
  while (index < text.length) {
    const code = text.charCodeAt(index);
    if (code < 128) {
      if (index === start ? !isAsciiNameStart(code) : !isAsciiNamePart(code)) break;
      index += 1;
      continue;
    }
    const point = text.codePointAt(index)!;
    const char = String.fromCodePoint(point);
    if (!(index === start ? NAME_START_EXTRA : NAME_PART_EXTRA).test(char)) break;
    index += char.length;
  }
  return index;
}

/** The code point of a character reference body ("#65", "#x41"), or -1 when it is not a valid one. */
function characterReference(body: string): number {
  const hex = body.charCodeAt(1) === 120; // "x"
  const digits = body.slice(hex ? 2 : 1);
  if (digits.length === 0 || !(hex ? /^[0-9A-Fa-f]+$/ : /^[0-9]+$/).test(digits)) return -1;
  const significant = digits.replace(/^0+/, '');
  if (significant.length > (hex ? 6 : 7)) return -1;
  const point = significant === '' ? 0 : Number.parseInt(significant, hex ? 16 : 10);
  return isXmlChar(point) ? point : -1;
}

/**
 * Decodes the references in `raw`. Returns null when a reference is invalid; `maxSpan` bounds how
 * far past the "&" its ";" may lie.
 */
function decodeEntities(raw: string, maxSpan: number): string | null {
  let amp = raw.indexOf('&');
  if (amp < 0) return raw;
  let out = '';
  let from = 0;
  while (amp >= 0) {
    out += raw.slice(from, amp);
    let end: number;
    let replacement: string;
    if (raw.charCodeAt(amp + 1) === 35) {
      // "#": digits (or "x" and hex digits) up to the ";".
      end = amp + 2;
      if (raw.charCodeAt(end) === 120) end += 1;
      while (end < raw.length && /[0-9A-Fa-f]/.test(raw[end]!)) end += 1;
      if (raw.charCodeAt(end) !== 59) return null;
      const point = characterReference(raw.slice(amp + 1, end));
      if (point < 0) return null;
      replacement = String.fromCodePoint(point);
    } else {
      end = nameEnd(raw, amp + 1);
      if (end === amp + 1 || raw.charCodeAt(end) !== 59) return null;
      const name = raw.slice(amp + 1, end);
      replacement = NAMED_ENTITIES[name] ?? `&${name};`;
    }
    if (end + 1 - amp > maxSpan) return null;
    out += replacement;
    from = end + 1;
    amp = raw.indexOf('&', from);
  }
  return out + raw.slice(from);
}

function isBlank(text: string): boolean {
  for (let index = 0; index < text.length; index += 1) {
    if (!isSpace(text.charCodeAt(index))) return false;
  }
  return true;
}

function newElement(name: string): XmlElement {
  return { name, attrs: Object.create(null) as Record<string, string>, children: [], content: [], text: '' };
}

/** Reads the attributes and the end of a start tag; returns the index after ">" and whether it was "/>". */
function readAttributes(text: string, start: number, element: XmlElement): { next: number; selfClosing: boolean } {
  let index = start;
  for (;;) {
    while (index < text.length && isSpace(text.charCodeAt(index))) index += 1;
    const code = text.charCodeAt(index);
    if (code === 62) return { next: index + 1, selfClosing: false };
    if (code === 47 && text.charCodeAt(index + 1) === 62) return { next: index + 2, selfClosing: true };
    const end = nameEnd(text, index);
    if (end === index) throw new XmlError('开始标签未闭合');
    const name = text.slice(index, end);
    index = end;
    while (index < text.length && isSpace(text.charCodeAt(index))) index += 1;
    if (text.charCodeAt(index) !== 61) throw new XmlError(`属性解析失败：${element.name}`);
    index += 1;
    while (index < text.length && isSpace(text.charCodeAt(index))) index += 1;
    const quote = text.charCodeAt(index);
    if (quote !== 34 && quote !== 39) throw new XmlError(`属性解析失败：${element.name}`);
    const close = text.indexOf(quote === 34 ? '"' : "'", index + 1);
    if (close < 0) throw new XmlError(`属性解析失败：${element.name}`);
    const raw = text.slice(index + 1, close);
    const value = raw.includes('<') ? null : decodeEntities(raw, ATTRIBUTE_ENTITY_SPAN);
    if (value === null || Object.prototype.hasOwnProperty.call(element.attrs, name)) {
      throw new XmlError(`属性解析失败：${element.name}`);
    }
    element.attrs[name] = value;
    index = close + 1;
  }
}

function addText(element: XmlElement, piece: string): void {
  element.content.push(piece);
  element.text += piece;
}

function parse(source: string): XmlElement {
  let text = source.charCodeAt(0) === 0xfeff ? source.slice(1) : source;
  if (text.includes('\r')) text = text.replace(/\r\n?/g, '\n');
  const stack: XmlElement[] = [];
  let root: XmlElement | null = null;
  let index = 0;
  while (index < text.length) {
    const lt = text.indexOf('<', index);
    const textEnd = lt < 0 ? text.length : lt;
    if (textEnd > index) {
      const raw = text.slice(index, textEnd);
      const top = stack[stack.length - 1];
      if (!top) {
        if (!isBlank(raw)) throw new XmlError('根元素之外存在文本');
      } else {
        const decoded = decodeEntities(raw, Infinity);
        if (decoded === null) throw new XmlError('无效 XML 字符实体');
        addText(top, decoded);
      }
    }
    if (lt < 0) break;
    const next = text.charCodeAt(lt + 1);
    if (next === 33) {
      // "<!": comment, CDATA or a declaration.
      if (text.startsWith('<!--', lt)) {
        const close = text.indexOf('-->', lt + 4);
        if (close < 0) throw new XmlError('XML 注释未闭合');
        index = close + 3;
        continue;
      }
      if (text.startsWith('<![CDATA[', lt)) {
        const top = stack[stack.length - 1];
        if (!top) throw new XmlError('根元素之外存在 CDATA');
        const close = text.indexOf(']]>', lt + 9);
        if (close < 0) throw new XmlError('CDATA 未闭合');
        addText(top, text.slice(lt + 9, close));
        index = close + 3;
        continue;
      }
      const keyword = text.slice(lt + 2, lt + 9).toUpperCase();
      if (keyword.startsWith('DOCTYPE') || keyword.startsWith('ENTITY')) {
        throw new XmlError('拒绝含 DTD 或 ENTITY 的 XML（禁用外部实体）');
      }
      throw new XmlError('不支持的标记');
    }
    if (next === 63) {
      const close = text.indexOf('?>', lt + 2);
      if (close < 0) throw new XmlError('XML 处理指令未闭合');
      index = close + 2;
      continue;
    }
    if (next === 47) {
      const nameStart = lt + 2;
      const end = nameEnd(text, nameStart);
      let after = end;
      while (after < text.length && isSpace(text.charCodeAt(after))) after += 1;
      if (end === nameStart || text.charCodeAt(after) !== 62) throw new XmlError('闭合标签格式错误');
      const name = text.slice(nameStart, end);
      const top = stack[stack.length - 1];
      if (!top || top.name !== name) throw new XmlError(`标签不匹配：期望 ${top ? top.name : '?'} 实际 ${name}`);
      stack.pop();
      index = after + 1;
      continue;
    }
    const end = nameEnd(text, lt + 1);
    if (end === lt + 1) throw new XmlError('缺少元素名');
    const element = newElement(text.slice(lt + 1, end));
    const { next: after, selfClosing } = readAttributes(text, end, element);
    const parent = stack[stack.length - 1];
    if (parent) {
      parent.children.push(element);
      parent.content.push(element);
    } else if (root) {
      throw new XmlError('XML 必须只有一个根元素');
    } else {
      root = element;
    }
    if (!selfClosing) {
      if (stack.length >= MAX_XML_DEPTH) throw new XmlError('XML 嵌套过深，无法安全解析');
      stack.push(element);
    }
    index = after;
  }
  if (stack.length > 0) throw new XmlError('XML 标签未闭合');
  if (!root) throw new XmlError('没有根元素');
  return root;
}

/** Reads an XML text into an element tree, or says why it cannot. Never throws for bad input. */
export function parseXml(text: string): XmlParseResult {
  try {
    return { ok: true, root: parse(text) };
  } catch (error) {
    if (error instanceof XmlError) return { ok: false, message: error.message };
    throw error;
  }
}
