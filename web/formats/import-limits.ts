// The limits every reader and importer applies to one source file, shared by the archive reader,
// the package and JSON readers and the importers.

/** The size, archive, node-count and depth limits of one import. */
export interface ImportLimits {
  /** Largest source file, in bytes. */
  maxSourceBytes: number;
  /** Largest uncompressed size of any one archive entry, and of all entries together. */
  maxUncompressedBytes: number;
  /** Most entries an archive may list. */
  maxArchiveEntries: number;
  /** Most topics in all sheets together. */
  maxNodes: number;
  /** Deepest topic, the root being level 1. */
  maxDepth: number;
}

/** The limits of an import unless a caller gives others. */
export const IMPORT_LIMITS: Readonly<ImportLimits> = Object.freeze({
  maxSourceBytes: 52_428_800,
  maxUncompressedBytes: 209_715_200,
  maxArchiveEntries: 2000,
  maxNodes: 20_000,
  maxDepth: 256,
});

/** The archive part of the limits, which the archive reader needs. */
export type ArchiveLimits = Pick<ImportLimits, 'maxSourceBytes' | 'maxUncompressedBytes' | 'maxArchiveEntries'>;
