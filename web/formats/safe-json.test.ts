import { describe, expect, it } from 'vitest';
import { JSON_TOO_DEEP, jsonNestingLimit, parseJsonSafely } from './safe-json';

describe('safe JSON parse', () => {
  it('limits nesting to 800 levels with the default depth, counting objects and arrays alike', () => {
    expect(jsonNestingLimit(256)).toBe(800);
    expect(jsonNestingLimit(10)).toBe(512);
    expect(jsonNestingLimit(1000)).toBe(2048);
    const nested = (levels: number) => '[{"a":'.repeat(levels / 2) + '1' + '}]'.repeat(levels / 2);
    expect(parseJsonSafely(nested(800))).toMatchObject({ ok: true });
    expect(parseJsonSafely(nested(802))).toEqual({ ok: false, message: JSON_TOO_DEEP, path: '/' });
    // Far deeper than any parser's stack: refused by the scan, not by a crash.
    expect(parseJsonSafely('['.repeat(1_000_000))).toEqual({ ok: false, message: JSON_TOO_DEEP, path: '/' });
  });

  it.each([
    ['{"a":1,"a":2}', '对象含重复键 "a"', '/a'],
    ['{"a":[0,{"b":1,"c":{},"b":2}]}', '对象含重复键 "b"', '/a/1/b'],
    ['{"k":1,"\\u006b":2}', '对象含重复键 "k"', '/k'],
    ['[{"r":{},"r":{}}]', '对象含重复键 "r"', '/0/r'],
    ['{"x":{"a":1},"y":{"a":1},"x":0}', '对象含重复键 "x"', '/x'],
    ['{"s":"\\"a\\":1,\\"a\\":2","t":{"1":1,"2":2,"3":3,"4":4,"5":5,"6":6,"7":7,"8":8,"9":9,"10":10,"3":0}}', '对象含重复键 "3"', '/t/3'],
  ])('refuses the repeated key in %s', (text, message, path) => {
    expect(parseJsonSafely(text)).toEqual({ ok: false, message, path });
  });

  it('drops a byte-order mark, keeps equal keys in different objects, and reports syntax errors at the root', () => {
    expect(parseJsonSafely('\uFEFF{"a":{"b":1},"c":{"b":2},"d":"}{]["}')).toEqual({ ok: true, value: { a: { b: 1 }, c: { b: 2 }, d: '}{][' } });
    const broken = parseJsonSafely('{"a":}');
    expect(broken).toMatchObject({ ok: false, path: '/' });
    expect(parseJsonSafely('{"__proto__":{"x":1}}')).toMatchObject({ ok: true, value: JSON.parse('{"__proto__":{"x":1}}') });
  });
});
