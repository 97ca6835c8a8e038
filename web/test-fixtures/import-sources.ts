// Inputs and helpers for importer tests: text sources decoded as the pipeline would decode a UTF-8
// file, predictable ids, a fixed clock, finding nodes.

import type { Document, IdGenerator, Node } from '../model';

/** A UTF-8 text (or its bytes) as the import pipeline hands it to a text importer. */
export function utf8Source(input: string | Uint8Array): {
  byteLength: number;
  decoded: { ok: true; text: string; encoding: string; fallback: boolean };
} {
  const bytes = typeof input === 'string' ? new TextEncoder().encode(input) : input;
  const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  return { byteLength: bytes.length, decoded: { ok: true, text, encoding: 'utf-8', fallback: false } };
}

/** Ids "prefix-1", "prefix-2" … per prefix, so tests can name them. */
export function countingIds(): IdGenerator {
  const counts = new Map<string, number>();
  return {
    next(prefix: string): string {
      const count = (counts.get(prefix) ?? 0) + 1;
      counts.set(prefix, count);
      return `${prefix}-${count}`;
    },
  };
}

/** A clock that always answers the same instant. */
export const fixedClock = (): Date => new Date('2026-01-02T03:04:05.000Z');

/** The first node of the document with this title; fails the test when there is none. */
export function nodeTitled(document: Document, title: string): Node {
  for (const sheet of document.sheets) {
    const node = sheet.nodes.find((candidate) => candidate.title === title);
    if (node) return node;
  }
  throw new Error(`no node titled ${title}`);
}
