// Public surface of file formats: the package reader and writer, the hardened archive reader, safe
// JSON, format detection, text decoding, the import pipeline's entry, its limits and its report.
// Pure computation that runs the same in a page, a worker and Node: it may import the model only,
// never the DOM, storage, the host or any view.

export { listArchive, extractArchive, isSafeArchivePath } from './archive-reader';
export type { ArchiveEntry, ArchiveErrorCode, ArchiveExtraction, ArchiveFailure, ArchiveListing } from './archive-reader';
export { Crc32, crc32 } from './crc32';
export { packPackage, writeJson } from './package-writer';
export type { PackageAssets, PackResult } from './package-writer';
export { readPackage } from './read-package';
export { readJson } from './read-json';
export type { NativeReadOptions } from './read-json';
export { JSON_TOO_DEEP, jsonNestingLimit, parseJsonSafely } from './safe-json';
export type { SafeJsonResult } from './safe-json';
export { DETECTION_HEAD_BYTES, detectFormat, refineDetection } from './detect-format';
export type { Detection } from './detect-format';
export { decodeLeniently, decodeText } from './decode-text';
export type { DecodedText } from './decode-text';
export { importFile } from './import-file';
export type { FormatReader, ImportOptions } from './import-file';
export { IMPORT_LIMITS } from './import-limits';
export type { ArchiveLimits, ImportLimits } from './import-limits';
export { ACTION_HINTS, CONVERTER_VERSION, SEVERITY_LABELS, blockingIssue, countInto, failedImport, newReport, noteIssue } from './import-report';
export type { ImportAction, ImportIssue, ImportReport, ImportResult, ImportSeverity, RetainedOriginal, SourceFormat } from './import-report';
export { sha256Hex } from './sha256-hex';
export { copyWithNewIds, importCopyTitle } from './copy-with-new-ids';
export type { DocumentCopy } from './copy-with-new-ids';
