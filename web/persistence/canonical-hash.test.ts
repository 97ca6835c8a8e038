import { describe, expect, it } from 'vitest';
import { byteDigest, canonicalHash, canonicalJson } from './canonical-hash';
import { sha256Hex } from './sha256';

describe('sha256Hex', () => {
  it.each([
    ['', 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855'],
    ['abc', 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'],
    // Two blocks: the padding spills into a second block.
    ['abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq', '248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1'],
  ])('hashes %j', (text, hex) => {
    expect(sha256Hex(new TextEncoder().encode(text))).toBe(hex);
  });

  it('agrees with the platform digest on a long input', async () => {
    const bytes = new Uint8Array(100_003).map((_, i) => (i * 31) & 0xff);
    const expected = Buffer.from(await crypto.subtle.digest('SHA-256', bytes)).toString('hex');
    expect(sha256Hex(bytes)).toBe(expected);
    expect(byteDigest(bytes)).toBe(`sha256:${expected}`);
  });
});

describe('canonicalJson', () => {
  it('sorts keys at every level and keeps array order', () => {
    expect(canonicalJson({ b: 1, a: [3, { d: null, c: 'x' }], é: true })).toBe('{"a":[3,{"c":"x","d":null}],"b":1,"é":true}');
    expect(canonicalHash({ x: 1, y: 2 })).toBe(canonicalHash({ y: 2, x: 1 }));
  });

  const deep = (levels: number): unknown => {
    let value: unknown = 0;
    for (let i = 0; i < levels; i++) value = [value];
    return value;
  };
  const cyclic: Record<string, unknown> = {};
  cyclic.self = cyclic;

  it.each([
    ['NaN', { a: Number.NaN }, 'AI 哈希只接受有限的 JSON 数据'],
    ['undefined', { a: undefined }, 'AI 哈希只接受有限的 JSON 数据'],
    ['a function', [() => 1], 'AI 哈希只接受有限的 JSON 数据'],
    ['a date', { a: new Date(0) }, 'AI 哈希只接受普通 JSON 对象'],
    ['a cycle', cyclic, 'AI 哈希不接受循环引用'],
    ['65 levels', deep(65), 'AI 哈希结构嵌套过深'],
  ])('refuses %s', (_name, value, message) => {
    expect(() => canonicalJson(value)).toThrow(message);
  });

  it('accepts 64 levels and a value shared by two branches', () => {
    expect(() => canonicalJson(deep(64))).not.toThrow();
    const shared = { k: 1 };
    expect(canonicalJson([shared, shared])).toBe('[{"k":1},{"k":1}]');
  });
});
