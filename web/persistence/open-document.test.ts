import { afterEach, describe, expect, it } from 'vitest';
import { FIRST_SHEET_TITLE, UNTITLED_DOCUMENT, type Document } from '../model/index';
import { sampleDocument } from '../samples/index';
import { NEW_DOCUMENT_ID, openDocument, type OpenOutcome } from './index';

const opened: OpenOutcome[] = [];
afterEach(() => {
  for (const outcome of opened.splice(0)) if (outcome.ok) outcome.kernel.dispose();
});

/** The parts of a document that say which one it is, without its generated ids, times and topic order. */
function outline(doc: Document) {
  return {
    title: doc.title,
    sheets: doc.sheets.map((s) => ({
      title: s.title,
      layout: s.layout,
      topics: s.nodes.map((n) => [n.id === s.rootNodeId ? 'root' : 'topic', n.title, n.children.length]).sort(),
    })),
    assets: doc.assets.length,
  };
}

describe('openDocument', () => {
  const blank = {
    title: UNTITLED_DOCUMENT,
    sheets: [{ title: FIRST_SHEET_TITLE, layout: { type: 'mindmap', direction: 'right' }, topics: [['root', '', 0]] }],
    assets: 0,
  };
  it.each([
    [NEW_DOCUMENT_ID, blank],
    ['sample-notes', outline(sampleDocument('sample-notes')!)],
    ['sample-generated-30', outline(sampleDocument('sample-generated-30')!)],
  ])('opens %s as a ready kernel', async (id, expected) => {
    const outcome = await openDocument(id);
    opened.push(outcome);
    if (!outcome.ok) throw new Error(outcome.message);
    const doc = outcome.kernel.toPortable();
    expect(outline(doc)).toEqual(expected);
    // Ready means it takes edits and undoes them.
    const sheet = doc.sheets[0]!;
    expect(outcome.kernel.apply({ type: 'node.setTitle', sheetId: sheet.id, nodeId: sheet.rootNodeId, title: '改过' }).ok).toBe(true);
    expect(outcome.kernel.undo().ok).toBe(true);
    expect(outline(outcome.kernel.toPortable())).toEqual(expected);
  });

  it('gives every new document its own ids', async () => {
    const [a, b] = [await openDocument(NEW_DOCUMENT_ID), await openDocument(NEW_DOCUMENT_ID)];
    opened.push(a, b);
    if (!a.ok || !b.ok) throw new Error('a new document was refused');
    expect(a.kernel.toPortable().documentId).not.toBe(b.kernel.toPortable().documentId);
  });

  it.each(['missing', 'sample-generated-0', 'sample-nothing', 'New', ''])('refuses the unknown id %j', async (id) => {
    expect(await openDocument(id)).toEqual({ ok: false, message: `找不到文档「${id}」` });
  });
});
