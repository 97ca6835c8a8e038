// JSON parsing for files from outside: a linear pre-scan refuses nesting deeper than a bound (the
// platform parser would recurse into it) and objects with a repeated key (the platform parser would
// silently keep the last), before the platform parser reads the text.

/** The outcome of a safe parse: the value, or a message with the JSON path it concerns. */
export type SafeJsonResult = { ok: true; value: unknown } | { ok: false; message: string; path: string };

/** The deepest nesting accepted for an import depth limit of `maxDepth` (800 for 256). */
export function jsonDepthLimit(maxDepth: number): number {
  return Math.min(2048, Math.max(512, 3 * maxDepth + 32));
}

const TOO_DEEP = 'JSON 嵌套过深，无法安全解析';

interface Container {
  keys: Set<string> | null; // null for an array
  segment: string; // the key or index that leads to this container from its parent
  index: number; // the current array index
  expectKey: boolean;
}

/** The end of the JSON string starting at `start` (the index after its closing quote), or -1. */
function stringEnd(text: string, start: number): number {
  let index = start + 1;
  for (;;) {
    const quote = text.indexOf('"', index);
    if (quote < 0) return -1;
    let backslashes = 0;
    for (let back = quote - 1; text.charCodeAt(back) === 92; back -= 1) backslashes += 1;
    if (backslashes % 2 === 0) return quote + 1;
    index = quote + 1;
  }
}

function pathOf(stack: readonly Container[], last: string): string {
  return '/' + [...stack.slice(2).map((container) => container.segment), last].join('/');
}

/** Checks depth and repeated keys; null when the text may go to the platform parser. */
function preScan(text: string, maxNesting: number): { message: string; path: string } | null {
  const stack: Container[] = [{ keys: null, segment: '', index: 0, expectKey: false }];
  let pendingKey = '';
  for (let index = 0; index < text.length; index += 1) {
    const code = text.charCodeAt(index);
    if (code === 34) {
      const end = stringEnd(text, index);
      if (end < 0) return null; // the parser reports the unterminated string
      const top = stack[stack.length - 1]!;
      if (top.keys && top.expectKey) {
        const raw = text.slice(index, end);
        let key: string;
        try {
          key = raw.includes('\\') ? (JSON.parse(raw) as string) : raw.slice(1, -1);
        } catch {
          return null;
        }
        if (top.keys.has(key)) return { message: `对象含重复键 ${JSON.stringify(key)}`, path: pathOf(stack, key) };
        top.keys.add(key);
        top.expectKey = false;
        pendingKey = key;
      }
      index = end - 1;
    } else if (code === 123 || code === 91) {
      if (stack.length > maxNesting) return { message: TOO_DEEP, path: '/' };
      const parent = stack[stack.length - 1]!;
      const segment = parent.keys ? pendingKey : String(parent.index);
      stack.push({ keys: code === 123 ? new Set() : null, segment, index: 0, expectKey: code === 123 });
    } else if (code === 125 || code === 93) {
      if (stack.length <= 1) return null;
      stack.pop();
    } else if (code === 44) {
      const top = stack[stack.length - 1]!;
      if (top.keys) top.expectKey = true;
      else top.index += 1;
    }
  }
  return null;
}

/** Parses JSON from outside, refusing deep nesting and repeated keys. Never throws. */
export function safeJsonParse(source: string, maxDepth = 256): SafeJsonResult {
  const text = source.charCodeAt(0) === 0xfeff ? source.slice(1) : source;
  const refused = preScan(text, jsonDepthLimit(maxDepth));
  if (refused) return { ok: false, ...refused };
  try {
    return { ok: true, value: JSON.parse(text) as unknown };
  } catch (error) {
    return { ok: false, message: error instanceof Error && error.message ? error.message : 'JSON 解析失败', path: '/' };
  }
}
