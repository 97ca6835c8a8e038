// The canonical hash that identifies document contents in the store, the repository and sync:
// SHA-256 of the JSON text with object keys sorted.

import { NoderaError } from '../model/index';
import { sha256Hex } from './sha256';

const MAX_DEPTH = 64;

function refuse(message: string): never {
  throw new NoderaError('FORMAT_INVALID', message);
}

function isPlainRecord(value: object): boolean {
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

/**
 * The canonical JSON text of a value: keys sorted by code unit, arrays in order, no white space.
 * Walks with an explicit stack so that depth is bounded by the check, not by the call stack.
 */
export function canonicalJson(value: unknown): string {
  const out: string[] = [];
  // Each frame is either a value to write (with its depth) or a literal piece of text.
  type Frame = { text: string } | { value: unknown; depth: number; exit?: object };
  const stack: Frame[] = [{ value, depth: 0 }];
  const onPath = new Set<object>();
  while (stack.length > 0) {
    const frame = stack.pop()!;
    if ('text' in frame) {
      out.push(frame.text);
      continue;
    }
    if (frame.exit) {
      onPath.delete(frame.exit);
      continue;
    }
    const current = frame.value;
    if (current === null) out.push('null');
    else if (typeof current === 'boolean') out.push(current ? 'true' : 'false');
    else if (typeof current === 'string') out.push(JSON.stringify(current));
    else if (typeof current === 'number') {
      if (!Number.isFinite(current)) refuse('AI 哈希只接受有限的 JSON 数据');
      out.push(JSON.stringify(current));
    } else if (typeof current === 'object') {
      if (frame.depth >= MAX_DEPTH) refuse('AI 哈希结构嵌套过深');
      if (onPath.has(current)) refuse('AI 哈希不接受循环引用');
      const isArray = Array.isArray(current);
      if (!isArray && !isPlainRecord(current)) refuse('AI 哈希只接受普通 JSON 对象');
      onPath.add(current);
      // Pushed in reverse so that they pop in order.
      stack.push({ value: undefined, depth: 0, exit: current });
      stack.push({ text: isArray ? ']' : '}' });
      if (isArray) {
        const items = current as unknown[];
        for (let i = items.length - 1; i >= 0; i--) {
          stack.push({ value: items[i], depth: frame.depth + 1 });
          if (i > 0) stack.push({ text: ',' });
        }
      } else {
        const record = current as Record<string, unknown>;
        const keys = Object.keys(record).sort();
        for (let i = keys.length - 1; i >= 0; i--) {
          const key = keys[i]!;
          stack.push({ value: record[key], depth: frame.depth + 1 });
          stack.push({ text: `${JSON.stringify(key)}:` });
          if (i > 0) stack.push({ text: ',' });
        }
      }
      stack.push({ text: isArray ? '[' : '{' });
    } else {
      refuse('AI 哈希只接受有限的 JSON 数据');
    }
  }
  return out.join('');
}

const encoder = new TextEncoder();

/** Lower-case hex SHA-256 of the canonical JSON of `value`. */
export function canonicalHash(value: unknown): string {
  return sha256Hex(encoder.encode(canonicalJson(value)));
}

/** "sha256:" and the hex digest of the bytes. */
export function byteDigest(bytes: Uint8Array): string {
  return `sha256:${sha256Hex(bytes)}`;
}
