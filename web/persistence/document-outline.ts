// A stored document's outline: its title and time, and each sheet's topics with their titles and
// children, in the order a load would list them. The library's content search matches these; they
// are read straight from the Loro containers, with the same order and tree checks as a projection,
// so that neither the whole model is built nor a malformed tree passes.

import type { LoroDoc } from 'loro-crdt';
import type { Document } from '../model/index';
import { ROOT, entityContainer } from './container-names';
import type { DocumentSummary } from './document-summary';
import { readStoredDocument, readSummaryFields } from './document-summary';
import { activeOrder, readTree } from './projection';
import type { DocumentStore } from './store/index';

/** A topic as the outline holds it. */
export interface OutlineNode {
  id: string;
  title: string;
  children: readonly string[];
}

/** A sheet as the outline holds it: its topics in stored order. */
export interface OutlineSheet {
  id: string;
  title: string;
  nodes: readonly OutlineNode[];
}

/** A document's summary and the titles and tree of its sheets. */
export interface DocumentOutline extends DocumentSummary {
  sheets: readonly OutlineSheet[];
}

function outlineOf(document: Readonly<Document>): DocumentOutline {
  return {
    documentId: document.documentId,
    title: document.title,
    updatedAt: document.updatedAt,
    sheets: document.sheets.map((sheet) => ({
      id: sheet.id,
      title: sheet.title,
      nodes: sheet.nodes.map((node) => ({ id: node.id, title: node.title, children: [...node.children] })),
    })),
  };
}

/** The outline read from the document's containers; undefined when a field is not a text. Throws on a broken order or tree. */
function readOutline(doc: LoroDoc, documentId: string): DocumentOutline | undefined {
  const summary = readSummaryFields(doc, documentId);
  if (!summary) return undefined;
  const sheetFlags = doc.getMap(ROOT.sheets).toJSON() as Record<string, unknown>;
  const sheets: OutlineSheet[] = [];
  for (const sheetId of activeOrder(doc.getMovableList(ROOT.sheetOrder).toJSON(), sheetFlags)) {
    const fields = doc.getMap(entityContainer('sheet', sheetId)).toJSON() as Record<string, unknown>;
    if (typeof fields.id !== 'string' || typeof fields.title !== 'string') return undefined;
    const nodes: OutlineNode[] = [];
    for (const node of readTree(doc, sheetId, fields.rootNodeId).nodes) {
      if (typeof node.title !== 'string') return undefined;
      nodes.push({ id: node.id, title: node.title, children: node.children });
    }
    sheets.push({ id: fields.id, title: fields.title, nodes });
  }
  return { ...summary, sheets };
}

/** The stored document's outline, or null when nothing is stored; throws when it cannot be loaded. */
export function loadDocumentOutline(store: DocumentStore, documentId: string): Promise<DocumentOutline | null> {
  return readStoredDocument(store, documentId, (doc) => readOutline(doc, documentId), outlineOf);
}
