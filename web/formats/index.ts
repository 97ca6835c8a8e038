// Public surface of file formats: the package reader and writer, the hardened archive reader, safe
// JSON, format detection, text decoding, the XML reader, the importers of formats written by other
// programs, the import pipeline's entry, its limits and its report. Pure computation that runs the
// same in a page, a worker and Node: it may import the model only, never the DOM, storage, the
// host or any view.

export { listArchive, extractArchive, isSafeArchivePath, openArchive } from './archive-reader';
export type { ArchiveEntry, ArchiveErrorCode, ArchiveExtraction, ArchiveFailure, ArchiveListing, OpenedArchive } from './archive-reader';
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
export {
  ACTION_HINTS,
  CONVERTER_VERSION,
  ReportLog,
  SEVERITY_LABELS,
  blockingIssue,
  countInto,
  failedImport,
  newReport,
  noteIssue,
} from './import-report';
export type {
  ImportAction,
  ImportIssue,
  ImportReport,
  ImportResult,
  ImportSeverity,
  ImporterOptions,
  ImporterResult,
  RetainedOriginal,
  SourceFormat,
} from './import-report';
export { sha256Hex } from './sha256-hex';
export { copyWithNewIds, importCopyTitle } from './copy-with-new-ids';
export type { DocumentCopy } from './copy-with-new-ids';
export { MAX_XML_DEPTH, parseXml } from './parse-xml';
export type { XmlElement, XmlParseResult } from './parse-xml';
export { attributeNamed, childrenNamed, firstChildNamed, localName } from './xml-names';
export { flattenRichText, normalizeFlatText } from './flatten-rich-text';
export { htmlToText } from './html-to-text';
export { acceptLink, isAcceptableLink } from './accept-link';
export type { TextSource } from './text-source';
export { importOpml } from './import-opml';
export { importMarkdown } from './import-markdown';
export { fenceLines } from './markdown-lines';
export type { MarkdownImportOptions, MarkdownImportResult, MarkdownMode } from './import-markdown';
export { importFreeMind } from './import-freemind';
export { importXmind } from './import-xmind';
export type { XmindSource } from './import-xmind';
export { xmindSource } from './importer-readers';
export { decodeUnmarkedUtf16Xml, unmarkedUtf16Encoding } from './unmarked-utf16-xml';
