// Every failure of a store leaves it as a NoderaError; those without a code of their own are
// storage write failures.

import { NoderaError } from '../../model/index';

/** A storage failure with the given message. */
export function storageFailure(message: string, details?: unknown): NoderaError {
  return new NoderaError('STORAGE_WRITE_FAILED', message, details);
}

/**
 * The error as a NoderaError: coded ones pass, others keep their message (or `fallback`) and travel
 * as its details, so that a quota or corruption error can still be told apart.
 */
export function asStorageError(error: unknown, fallback: string): NoderaError {
  if (error instanceof NoderaError) return error;
  const message = error instanceof Error || error instanceof DOMException ? error.message : '';
  return storageFailure(message || fallback, error);
}
