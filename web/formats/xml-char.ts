// Which code points XML allows as characters.

/** Whether a code point is an XML character: tab, LF, CR and the ranges without surrogates and U+FFFE/U+FFFF. */
export function isXmlChar(point: number): boolean {
  return (
    point === 9 ||
    point === 10 ||
    point === 13 ||
    (point >= 0x20 && point <= 0xd7ff) ||
    (point >= 0xe000 && point <= 0xfffd) ||
    (point >= 0x10000 && point <= 0x10ffff)
  );
}
