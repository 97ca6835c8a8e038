// The document JSON text both native readers read: strict UTF-8 (a byte-order mark dropped), the
// safe JSON parse, then the document checks.

import { checkImportedDocument, type DocumentCheck } from './document-check';
import type { ImportLimits } from './import-limits';
import { blockingIssue } from './import-report';
import { jsonNestingLimit, parseJsonSafely } from './safe-json';

/** Where the text came from, for the messages and source paths of its entries. */
export interface DocumentTextSource {
  /** Prefix of JSON paths in source paths: "document.json" in a package, "" for a JSON file. */
  pathPrefix: string;
  /** The message when the bytes are not UTF-8. */
  notUtf8: string;
  /** The source path of that entry. */
  notUtf8Path: string;
}

const SURROGATE_ESCAPE = /\\u[dD][89a-fA-F]/;

const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

/** Decodes, parses and checks a document's JSON text. */
export function readDocumentText(bytes: Uint8Array, source: DocumentTextSource, limits: ImportLimits): DocumentCheck {
  const start = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  let text: string;
  try {
    text = strictUtf8.decode(bytes.subarray(start));
  } catch {
    return { document: undefined, issues: [blockingIssue('FORMAT_INVALID', source.notUtf8, source.notUtf8Path)] };
  }
  const parsed = parseJsonSafely(text, jsonNestingLimit(limits.maxDepth));
  if (!parsed.ok) {
    const path = source.pathPrefix === '' ? parsed.path : parsed.path === '/' ? source.pathPrefix : source.pathPrefix + parsed.path;
    return { document: undefined, issues: [blockingIssue('FORMAT_INVALID', parsed.message, path)] };
  }
  // Strict UTF-8 never decodes to a lone surrogate; only a "\uD8xx"-style escape can make one.
  return checkImportedDocument(parsed.value, limits, !SURROGATE_ESCAPE.test(text));
}
