import { describe, expect, it } from 'vitest';
import { jsonDepthLimit, safeJsonParse } from './safe-json';

describe('safeJsonParse', () => {
  it.each([
    ['a repeated key, found after unescaping', '{"a":1,"\\u0061":2}', '对象含重复键 "a"', '/a'],
    ['a repeated key deep inside', '{"x":[0,{"k":{"q":1,"q":2}}]}', '对象含重复键 "q"', '/x/1/k/q'],
    ['a repeated key inside a top-level array', '[{"r":{},"r":{}}]', '对象含重复键 "r"', '/0/r'],
    ['nesting one level past the limit', '['.repeat(801) + ']'.repeat(801), 'JSON 嵌套过深，无法安全解析', '/'],
    ['100,000 nested arrays', '['.repeat(100_000) + ']'.repeat(100_000), 'JSON 嵌套过深，无法安全解析', '/'],
  ])('refuses %s', (_name, text, message, path) => {
    expect(safeJsonParse(text)).toEqual({ ok: false, message, path });
  });

  it('accepts the limit itself, keys equal to values, quotes in strings and a byte-order mark', () => {
    expect(jsonDepthLimit(256)).toBe(800);
    expect(safeJsonParse('['.repeat(800) + ']'.repeat(800)).ok).toBe(true);
    expect(safeJsonParse('\ufeff{"a":"a","b":"\\"a\\\\","c":{"a":1}}')).toEqual({ ok: true, value: { a: 'a', b: '"a\\', c: { a: 1 } } });
  });

  it('answers a syntax error with the parser\'s message at the root', () => {
    const result = safeJsonParse('{"a":');
    expect(result).toMatchObject({ ok: false, path: '/' });
    expect(result.ok || result.message.length > 0).toBe(true);
  });
});
