// Public surface of the importers: the XML reader, rich-text flattening, link acceptance, the
// import report and the OPML, Markdown, FreeMind and XMind importers. Pure computation that runs
// the same in a worker, a page and Node: never import the DOM, layout, canvas, editing,
// persistence, app or host from here.

export { MAX_XML_DEPTH, parseXml } from './parse-xml';
export type { XmlElement, XmlParseResult } from './parse-xml';
export { attributeNamed, childrenNamed, firstChildNamed, localName } from './xml-names';
export { flattenRichText, normalizeFlatText } from './flatten-rich-text';
export { htmlToText } from './html-to-text';
export { acceptLink, isAcceptableLink } from './accept-link';
export { CONVERTER_VERSION, DEFAULT_IMPORT_LIMITS, ReportLog } from './import-report';
export type {
  ImportLimits,
  ImportOptions,
  ImportReport,
  ImporterResult,
  ReportAction,
  ReportEntry,
  ReportSeverity,
  SourceFormat,
} from './import-report';
export type { TextDecoding, TextSource } from './text-source';
export { importOpml } from './import-opml';
export { importMarkdown } from './import-markdown';
export type { MarkdownImportOptions, MarkdownImportResult, MarkdownMode } from './import-markdown';
export { importFreeMind } from './import-freemind';
export { importXmind } from './import-xmind';
export type { ArchiveFailure, XmindSource } from './import-xmind';
export { jsonDepthLimit, safeJsonParse } from './safe-json';
export type { SafeJsonResult } from './safe-json';
export { decodeUnmarkedUtf16Xml, unmarkedUtf16Encoding } from './unmarked-utf16-xml';
