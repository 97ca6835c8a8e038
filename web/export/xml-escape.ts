// Escaping text for XML character data and attribute values, shared by every XML-based export.

// Characters XML 1.0 allows: tab, LF, CR, U+0020–U+D7FF, U+E000–U+FFFD, U+10000–U+10FFFF. With the
// "u" flag a lone surrogate is one code point in U+D800–U+DFFF and so falls outside the ranges.
const NOT_XML = /[^\t\n\r\u0020-\uD7FF\uE000-\uFFFD\u{10000}-\u{10FFFF}]/gu;
const SPECIAL = /[&<>"']/g;
const ENTITIES: Readonly<Record<string, string>> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' };
// An XML reader turns a literal tab, LF or CR inside an attribute value into a space, so a value
// keeps its line breaks only when they are written as character references.
const ATTRIBUTE_BREAKS = /[\t\n\r]/g;
const ATTRIBUTE_BREAKS_TEST = /[\t\n\r]/;
const BREAK_REFERENCES: Readonly<Record<string, string>> = { '\t': '&#9;', '\n': '&#10;', '\r': '&#13;' };

// Anything the escapes would change: text without any of it (most titles) is returned as it is.
// Without the "u" flag every surrogate, paired or not, counts, and only sends the text the slow way.
const NEEDS_ESCAPE = /[^\t\n\r\u0020-\uD7FF\uE000-\uFFFD]|[&<>"']/;

/** The text with characters XML cannot hold dropped and & < > " ' written as entities. */
export function escapeXml(text: string): string {
  if (!NEEDS_ESCAPE.test(text)) return text;
  return text.replace(NOT_XML, '').replace(SPECIAL, (char) => ENTITIES[char]!);
}

// Anything either escape would change in an attribute value: one test settles most titles.
const ATTRIBUTE_NEEDS_ESCAPE = /[^\u0020-\uD7FF\uE000-\uFFFD]|[&<>"']/;

/** The text escaped for an attribute value, with tab, LF and CR as character references so they survive reading. */
export function escapeXmlAttribute(text: string): string {
  if (!ATTRIBUTE_NEEDS_ESCAPE.test(text)) return text;
  const escaped = escapeXml(text);
  return ATTRIBUTE_BREAKS_TEST.test(escaped) ? escaped.replace(ATTRIBUTE_BREAKS, (char) => BREAK_REFERENCES[char]!) : escaped;
}
