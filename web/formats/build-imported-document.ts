// The one-sheet document the outline importers (OPML, Markdown, FreeMind) build, validated before
// it is handed back.

import { validateDocument } from '../model';
import type { Document, Extensions, Node, Relation } from '../model';
import type { ImportContext } from './import-report';

/** What an outline importer has mapped, ready to become a document. */
export interface ImportedOutline {
  title: string;
  sheetTitle: string;
  rootNodeId: string;
  /** Nodes in pre-order from the root. */
  nodes: Node[];
  relations: Relation[];
  extensions: Extensions;
  /** The blocking code when the built document does not validate. */
  normalizeFailedCode: string;
}

/** Stops with the importer's `…-normalize-failed` entry when `document` does not validate. */
export function checkImportedDocument(context: ImportContext, document: Document, normalizeFailedCode: string): Document {
  const result = validateDocument(document);
  if (result.ok) return result.document;
  const messages = result.issues.map((issue) => issue.message).join('; ');
  return context.log.stop(normalizeFailedCode, `导入构造的文档未通过校验：${messages}`);
}

/** Builds and validates the document of a one-sheet import. */
export function buildImportedDocument(context: ImportContext, outline: ImportedOutline): Document {
  const document: Document = {
    format: 'nodera',
    formatVersion: '0.1.0',
    documentId: context.ids.next('doc'),
    title: outline.title,
    createdAt: context.at,
    updatedAt: context.at,
    sheets: [
      {
        id: context.ids.next('sheet'),
        title: outline.sheetTitle,
        rootNodeId: outline.rootNodeId,
        layout: { type: 'mindmap', direction: 'right' },
        nodes: outline.nodes,
        relations: outline.relations,
      },
    ],
    assets: [],
    extensions: outline.extensions,
  };
  return checkImportedDocument(context, document, outline.normalizeFailedCode);
}
