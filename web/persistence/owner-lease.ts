// The owner lease: exclusive use of a kernel for one transaction (a save that may roll back, a
// merge). Only the lease's own methods write while it exists, and none of them work after it ends.

import { NoderaError } from '../model/index';
import type { OwnerLease } from './kernel-types';

const LEASE_INACTIVE_MESSAGE = 'Loro owner lease is no longer active';

/** The writes a lease exposes, already bound to the kernel and the lease's token. */
export type LeaseOperations = Omit<OwnerLease, 'invalidate' | 'release'>;

/** What a lease needs from the kernel that granted it. */
export interface LeaseHost {
  /** Whether this lease is still the kernel's current one. */
  isCurrent(): boolean;
  /** Throws when the kernel itself cannot be used (disposed, corrupted). */
  checkUsable(): void;
  /** Frees the kernel from this lease. */
  end(): void;
}

/** A lease over `operations`, guarded so that none of them works once it ended. */
export function createOwnerLease(operations: LeaseOperations, host: LeaseHost): OwnerLease {
  let active = true;
  let invalidated: unknown;
  const guard = <A extends unknown[], R>(body: (...args: A) => R) => {
    return (...args: A): R => {
      if (invalidated !== undefined) throw invalidated;
      if (!active || !host.isCurrent()) throw new NoderaError('COMMAND_REJECTED', LEASE_INACTIVE_MESSAGE);
      host.checkUsable();
      return body(...args);
    };
  };
  const end = (): void => {
    if (!active) return;
    active = false;
    if (host.isCurrent()) host.end();
  };
  const guarded = {} as Record<keyof LeaseOperations, unknown>;
  for (const name of Object.keys(operations) as (keyof LeaseOperations)[]) {
    guarded[name] = guard(operations[name] as (...args: unknown[]) => unknown);
  }
  return Object.freeze({
    ...(guarded as LeaseOperations),
    // The owner gave up on its transaction: later calls fail with its reason, and the kernel is free.
    invalidate: (error: unknown) => {
      invalidated = error ?? new NoderaError('COMMAND_REJECTED', LEASE_INACTIVE_MESSAGE);
      end();
    },
    release: () => end(),
  });
}
