// Identifiers made by the system: a prefix, a hyphen and a random version-4 UUID.

import { NoderaError } from './errors';

/** The prefixes of the ids the system makes, by kind of record. */
export type IdPrefix = 'doc' | 'sheet' | 'node' | 'relation' | 'bnd' | 'sum' | 'batch' | 'application';

/** Makes new ids; injectable so that tests get predictable ones. */
export interface IdGenerator {
  next(prefix: IdPrefix | string): string;
}

/** The error when the platform has no random UUIDs and no generator was given. */
export const MISSING_UUID_SOURCE_MESSAGE = '当前运行环境没有 crypto.randomUUID，请注入 IdGenerator';

interface UuidSource {
  randomUUID(): string;
}

function findUuidSource(): UuidSource | undefined {
  const candidate = (globalThis as { crypto?: Partial<UuidSource> }).crypto;
  if (candidate && typeof candidate.randomUUID === 'function') {
    return candidate as UuidSource;
  }
  return undefined;
}

/**
 * The default generator, backed by the platform's secure UUID source. `source` exists so that a
 * caller can hand in another cryptographic source; with null, or without a platform source, every
 * call fails rather than falling back to a predictable generator.
 */
export function createCryptoIdGenerator(source: UuidSource | null = findUuidSource() ?? null): IdGenerator {
  return {
    next(prefix: string): string {
      if (!source) throw new NoderaError('NOT_IMPLEMENTED', MISSING_UUID_SOURCE_MESSAGE);
      return `${prefix}-${source.randomUUID().toLowerCase()}`;
    },
  };
}

/** Makes ids from the platform's random UUIDs, finding the source on each call. */
export const defaultIdGenerator: IdGenerator = {
  next(prefix: string): string {
    return createCryptoIdGenerator().next(prefix);
  },
};

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

/** True for a system-made id: `prefix` + "-" + a canonical lower-case version-4 UUID. */
export function isGeneratedId(id: string, prefix: string): boolean {
  return id.startsWith(`${prefix}-`) && UUID_V4.test(id.slice(prefix.length + 1));
}
