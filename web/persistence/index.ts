// Public surface of local persistence: the CRDT document kernel and the helpers it shares with the
// store, the repository and sync.

export { loadLoro } from './loro-runtime';
export {
  ACTIVE_WRITE_MESSAGE,
  COMMAND_NOT_COMMITTED,
  DISPOSED_MESSAGE,
  HISTORY_FULL,
  LEASE_LOCKED_MESSAGE,
  LoroKernel,
  PENDING_SAVE_MESSAGE,
} from './loro-kernel';
export { LEASE_INACTIVE_MESSAGE } from './owner-lease';
export type {
  ApplyOptions,
  Checkpoint,
  CreateEmptyOptions,
  ForkOptions,
  FromPortableOptions,
  FromSnapshotOptions,
  ImportOptions,
  ImportOutcome,
  Lineage,
  LoroKernelEvent,
  LoroKernelListener,
  LoroOutcome,
  LoroSuccess,
  OwnerLease,
  ReconcileOptions,
  RollOverResult,
  SaveRelease,
} from './kernel-types';
export { byteDigest, canonicalHash, canonicalJson } from './canonical-hash';
export { updateDigest, versionVectorIncludes, versionVectorsEqual } from './version-vector';
export { LIMITS } from './limits';
export { JOURNAL_BYTES, JOURNAL_ENTRIES, UNDO_ENTRIES } from './history-journal';
export { encodeEntityId } from './container-names';
/** The local document store: its interface, records, backends, loader and the attachment store. */
export * from './store/index';
