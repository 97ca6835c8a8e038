// JSON parsing for files from outside: a pre-scan refuses nesting deep enough to exhaust the stack
// of whoever walks the value later, and objects that repeat a key (JSON.parse silently keeps the
// last one, so two readers could see two documents); then the platform parser does the work.

/** A parsed value, or why the text was refused and where ("/" for the whole text). */
export type SafeJsonResult = { ok: true; value: unknown } | { ok: false; message: string; path: string };

/** The message for nesting too deep to parse safely. */
export const JSON_TOO_DEEP = 'JSON 嵌套过深，无法安全解析';
const PARSE_FAILED = 'JSON 解析失败';

/** The deepest object and array nesting accepted for a document limited to `maxDepth` topic levels. */
export function jsonNestingLimit(maxDepth: number): number {
  return Math.min(2048, Math.max(512, 3 * maxDepth + 32));
}

/** One open object or array of the scan. */
interface Frame {
  array: boolean;
  index: number;
  /** The key being read in an object (for the path). */
  key: string;
  /** Keys seen so far: a list while the object is small, a set once it grows. */
  keys: string[] | Set<string>;
  /** Whether the next string in this object is a key. */
  expectKey: boolean;
}

const SMALL_OBJECT = 8;

/** Whether the object already had the key; records it otherwise. */
function repeats(frame: Frame, key: string): boolean {
  const keys = frame.keys;
  if (Array.isArray(keys)) {
    if (keys.includes(key)) return true;
    keys.push(key);
    if (keys.length > SMALL_OBJECT) frame.keys = new Set(keys);
    return false;
  }
  if (keys.has(key)) return true;
  keys.add(key);
  return false;
}

function pathTo(stack: Frame[]): string {
  return '/' + stack.map((frame) => (frame.array ? String(frame.index) : frame.key)).join('/');
}

/** The end of the string opening at `start` (the index of its closing quote), or -1. */
function stringEnd(text: string, start: number): number {
  let end = text.indexOf('"', start + 1);
  while (end !== -1) {
    let slashes = 0;
    for (let i = end - 1; text.charCodeAt(i) === 92; i -= 1) slashes += 1;
    if (slashes % 2 === 0) return end;
    end = text.indexOf('"', end + 1);
  }
  return -1;
}

/** Scans the structure; answers a refusal, null when it is sound, or 'stuck' when the text is not JSON. */
function scan(text: string, maxNesting: number): { message: string; path: string } | null | 'stuck' {
  const stack: Frame[] = [];
  for (let i = 0; i < text.length; i += 1) {
    const c = text.charCodeAt(i);
    if (c === 34) {
      const end = stringEnd(text, i);
      if (end === -1) return 'stuck';
      const top = stack[stack.length - 1];
      if (top && !top.array && top.expectKey) {
        const raw = text.slice(i + 1, end);
        let key = raw;
        if (raw.includes('\\')) {
          try {
            key = JSON.parse(`"${raw}"`) as string;
          } catch {
            return 'stuck';
          }
        }
        top.key = key;
        top.expectKey = false;
        if (repeats(top, key)) return { message: `对象含重复键 ${JSON.stringify(key)}`, path: pathTo(stack) };
      }
      i = end;
    } else if (c === 123 || c === 91) {
      if (stack.length >= maxNesting) return { message: JSON_TOO_DEEP, path: '/' };
      stack.push({ array: c === 91, index: 0, key: '', keys: [], expectKey: c === 123 });
    } else if (c === 125 || c === 93) {
      const top = stack.pop();
      if (!top || top.array !== (c === 93)) return 'stuck';
    } else if (c === 44) {
      const top = stack[stack.length - 1];
      if (!top) return 'stuck';
      if (top.array) top.index += 1;
      else top.expectKey = true;
    }
  }
  return stack.length === 0 ? null : 'stuck';
}

/** Parses JSON text from outside (a leading byte-order mark dropped), refusing deep nesting and repeated keys. */
export function parseJsonSafely(input: string, maxNesting = jsonNestingLimit(256)): SafeJsonResult {
  const text = input.charCodeAt(0) === 0xfeff ? input.slice(1) : input;
  const scanned = scan(text, maxNesting);
  if (scanned !== null && scanned !== 'stuck') return { ok: false, ...scanned };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    return { ok: false, message: error instanceof Error && error.message !== '' ? error.message : PARSE_FAILED, path: '/' };
  }
  // The parser took text the scan could not follow: refuse rather than trust an unchecked value.
  if (scanned === 'stuck') return { ok: false, message: JSON_TOO_DEEP, path: '/' };
  return { ok: true, value };
}
