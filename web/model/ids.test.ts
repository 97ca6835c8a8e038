import { describe, expect, it } from 'vitest';
import { NoderaError } from './errors';
import { MISSING_UUID_SOURCE_MESSAGE, createCryptoIdGenerator, defaultIdGenerator, isGeneratedId } from './ids';

describe('id generator', () => {
  it('makes prefixed, fresh version-4 ids from the platform source', () => {
    const a = defaultIdGenerator.next('node');
    const b = defaultIdGenerator.next('node');
    expect(a).not.toBe(b);
    expect(isGeneratedId(a, 'node')).toBe(true);
    expect(isGeneratedId(defaultIdGenerator.next('bnd'), 'bnd')).toBe(true);
  });

  it('fails with the injection hint when no UUID source exists', () => {
    const generator = createCryptoIdGenerator(null);
    let caught: unknown;
    try {
      generator.next('doc');
    } catch (error) {
      caught = error;
    }
    expect(caught).toBeInstanceOf(NoderaError);
    expect((caught as NoderaError).message).toBe(MISSING_UUID_SOURCE_MESSAGE);
  });
});
