// Plain JSON data: checking, copying and comparing values that come from outside (extensions, AI
// payloads, commands). Keys such as "__proto__" are kept as ordinary own properties and never reach
// an object prototype. All walks are iterative so that deep values cannot overflow the stack.

import type { JsonValue } from './types';

/** The deepest nesting JSON data may have. */
export const MAX_JSON_DEPTH = 64;

/** Whether the value is an object made by a literal or JSON.parse (not an array, class instance or null). */
export function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

/** Whether the object has the key as its own property. */
export function hasOwn(object: object, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(object, key);
}

/** The own property `key` of `object`, never an inherited one. */
export function ownValue(object: object, key: string): unknown {
  return hasOwn(object, key) ? (object as Record<string, unknown>)[key] : undefined;
}

/** Assigns an own data property, even for keys like "__proto__" that plain assignment would misuse. */
export function setOwn(object: Record<string, unknown>, key: string, value: unknown): void {
  if (key === '__proto__') {
    Object.defineProperty(object, key, { value, enumerable: true, writable: true, configurable: true });
  } else {
    object[key] = value;
  }
}

/**
 * True for null, booleans, finite numbers, strings, arrays and plain objects, nested at most
 * `maxDepth` containers deep, with no container reached twice on one path.
 */
export function isJsonData(value: unknown, maxDepth = MAX_JSON_DEPTH): boolean {
  // Frames: enter a value at a depth, or leave a container (drop it from the current path).
  const stack: { value: unknown; depth: number; leave: boolean }[] = [{ value, depth: 1, leave: false }];
  const onPath = new Set<object>();
  while (stack.length > 0) {
    const frame = stack.pop()!;
    const current = frame.value;
    if (frame.leave) {
      onPath.delete(current as object);
      continue;
    }
    if (current === null || typeof current === 'string' || typeof current === 'boolean') continue;
    if (typeof current === 'number') {
      if (!Number.isFinite(current)) return false;
      continue;
    }
    const isArray = Array.isArray(current);
    if (!isArray && !isPlainObject(current)) return false;
    if (frame.depth > maxDepth) return false;
    if (onPath.has(current as object)) return false;
    onPath.add(current as object);
    stack.push({ value: current, depth: frame.depth, leave: true });
    if (isArray) {
      const items = current as unknown[];
      for (let i = 0; i < items.length; i += 1) {
        if (!(i in items)) return false;
        stack.push({ value: items[i], depth: frame.depth + 1, leave: false });
      }
    } else {
      for (const key of Object.keys(current as object)) {
        stack.push({ value: (current as Record<string, unknown>)[key], depth: frame.depth + 1, leave: false });
      }
    }
  }
  return true;
}

/** A deep copy of JSON data (the caller has checked it is JSON data). */
export function cloneJson<T extends JsonValue>(value: T): T;
export function cloneJson(value: unknown): unknown;
export function cloneJson(value: unknown): unknown {
  if (typeof value !== 'object' || value === null) return value;
  const root: unknown = Array.isArray(value) ? new Array<unknown>(value.length) : {};
  const stack: { source: object; target: object }[] = [{ source: value, target: root as object }];
  while (stack.length > 0) {
    const { source, target } = stack.pop()!;
    if (Array.isArray(source)) {
      const out = target as unknown[];
      for (let i = 0; i < source.length; i += 1) {
        out[i] = copyShell(source[i], stack);
      }
    } else {
      const out = target as Record<string, unknown>;
      for (const key of Object.keys(source)) {
        setOwn(out, key, copyShell((source as Record<string, unknown>)[key], stack));
      }
    }
  }
  return root;
}

function copyShell(item: unknown, stack: { source: object; target: object }[]): unknown {
  if (typeof item !== 'object' || item === null) return item;
  const shell: object = Array.isArray(item) ? new Array<unknown>(item.length) : {};
  stack.push({ source: item, target: shell });
  return shell;
}

/** Deep equality of JSON data; object key order does not matter. */
export function jsonEqual(a: unknown, b: unknown): boolean {
  const stack: [unknown, unknown][] = [[a, b]];
  while (stack.length > 0) {
    const [x, y] = stack.pop()!;
    if (x === y) continue;
    if (typeof x !== 'object' || typeof y !== 'object' || x === null || y === null) return false;
    const xArray = Array.isArray(x);
    if (xArray !== Array.isArray(y)) return false;
    if (xArray) {
      const xs = x as unknown[];
      const ys = y as unknown[];
      if (xs.length !== ys.length) return false;
      for (let i = 0; i < xs.length; i += 1) stack.push([xs[i], ys[i]]);
      continue;
    }
    if (!isPlainObject(x) || !isPlainObject(y)) return false;
    const xKeys = Object.keys(x);
    if (xKeys.length !== Object.keys(y).length) return false;
    for (const key of xKeys) {
      if (!hasOwn(y, key)) return false;
      stack.push([x[key], y[key]]);
    }
  }
  return true;
}

/** True when every string and every object key in the value is well-formed UTF-16. */
export function isWellFormedText(value: unknown): boolean {
  const stack: unknown[] = [value];
  const seen = new Set<object>();
  while (stack.length > 0) {
    const current = stack.pop();
    if (typeof current === 'string') {
      if (LONE_SURROGATE.test(current)) return false;
      continue;
    }
    if (typeof current !== 'object' || current === null || seen.has(current)) continue;
    seen.add(current);
    if (Array.isArray(current)) {
      for (const item of current) stack.push(item);
    } else {
      for (const key of Object.keys(current)) {
        if (LONE_SURROGATE.test(key)) return false;
        stack.push((current as Record<string, unknown>)[key]);
      }
    }
  }
  return true;
}

// In a Unicode-aware pattern a proper pair is one code point, so only lone halves match.
const LONE_SURROGATE = /[\uD800-\uDFFF]/u;
