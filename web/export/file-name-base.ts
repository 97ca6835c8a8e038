// The base of an exported file's name, made from the scoped title so that it is safe on every
// file system: letters, digits, "_", "-" and the CJK unified ideographs are kept, every other run
// becomes one "-".

const OTHER_RUN = /[^A-Za-z0-9_\-\u4E00-\u9FFF]+/g;
const MAX_LENGTH = 64;

/** The file name base of a title; "nodera-export" when nothing usable is left. */
export function fileNameBase(title: string): string {
  const base = title.replace(OTHER_RUN, '-').replace(/^-+|-+$/g, '');
  // Cut by code points so that no character is split.
  const cut = Array.from(base).slice(0, MAX_LENGTH).join('');
  return cut === '' ? 'nodera-export' : cut;
}
