import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { validateDocument } from '../model';
import type { Document } from '../model';
import { countingIds, utf8Source } from '../test-fixtures/import-sources';
import { importFreeMind } from './import-freemind';
import type { ImporterResult } from './import-report';

const FIXTURES = path.resolve(import.meta.dirname, '../../../shared/fixtures/freemind');

function fixture(name: string): ImporterResult {
  return importFreeMind(utf8Source(new Uint8Array(readFileSync(path.join(FIXTURES, name)))), { fileName: name });
}

function run(body: string): ImporterResult {
  return importFreeMind(utf8Source(`<map version="1.0.1">${body}</map>`), { ids: countingIds(), fileName: 'm.mm' });
}

function imported(body: string): { document: Document; codes: string[] } {
  const result = run(body);
  if (!result.ok) throw new Error(JSON.stringify(result.report.issues));
  return { document: result.document, codes: result.report.issues.map((entry) => entry.code) };
}

function codeCount(result: ImporterResult, code: string): number {
  return result.report.issues.filter((entry) => entry.code === code).length;
}

describe('importFreeMind on maps written by another program', () => {
  it('imports the 1,516-topic tutorial with its rich title, arrow links and dropped elements', () => {
    const result = fixture('freeplaneTutorial.mm');
    if (!result.ok) throw new Error(JSON.stringify(result.report.issues.filter((entry) => entry.severity === 'blocking')));
    const { document, report } = result;
    expect(report.counts).toEqual({ sheets: 1, nodes: 1516, assets: 0 });
    expect(report.detectedVersion).toBe('freeplane 1.7.0');
    expect(document.title).toBe('Tutorial Freeplane 1.7');
    expect(document.sheets[0]!.relations).toHaveLength(2);
    expect(codeCount(result, 'freemind-arrowlink-unmapped')).toBe(10);
    const dropped = report.issues.filter((entry) => entry.code === 'freemind-elements-dropped');
    expect(dropped).toHaveLength(1);
    expect(dropped[0]!.message).toMatch(/edge × 108/);
    expect(dropped[0]!.message).toMatch(/hook ExternalObject × 5/);
    expect(validateDocument(document).ok).toBe(true);
  });

  it('turns HTML held in TEXT attributes into plain titles', () => {
    const result = fixture('freeplaneApplications.mm');
    if (!result.ok) throw new Error('failed');
    const titles = result.document.sheets[0]!.nodes.map((node) => node.title);
    expect(titles).toHaveLength(41);
    expect(titles.filter((title) => /<|&#/.test(title))).toEqual([]);
    expect(codeCount(result, 'freemind-richcontent-plain')).toBeGreaterThanOrEqual(15);
    // A title made only of a picture keeps its HTML (and so the picture's address) in the extension.
    const pictureOnly = result.document.sheets[0]!.nodes[2]!;
    expect(pictureOnly.title).toBe('(无标题)');
    expect(pictureOnly.extensions!['org.nodera.import.freemind']).toHaveProperty('htmlText', expect.stringContaining('freeplaneApplications.png'));
  });

  it('reports the encrypted branch of the functions map', () => {
    const result = fixture('freeplaneFunctions.mm');
    if (!result.ok) throw new Error('failed');
    const entries = result.report.issues.filter((entry) => entry.code === 'freemind-encrypted-branch');
    expect(entries).toHaveLength(1);
    expect(entries[0]).toMatchObject({ severity: 'content', action: 'review' });
    const node = result.document.sheets[0]!.nodes.find((candidate) => candidate.id === entries[0]!.targetNodeId)!;
    expect(node.extensions!['org.nodera.import.freemind']).toHaveProperty('attributes.ENCRYPTED_CONTENT');
  });
});

describe('importFreeMind maps the parts of a node', () => {
  it('imports only the first of two top-level nodes and says so', () => {
    const { document, codes } = imported('<node TEXT="a"/><node TEXT="b"/>');
    expect(document.sheets[0]!.nodes.map((node) => node.title)).toEqual(['a']);
    expect(codes).toEqual(['freemind-multi-root']);
  });

  it('joins XHTML paragraphs of a NODE rich content into one title and other rich content into the note', () => {
    const { document, codes } = imported(
      '<node TEXT="ignored"><richcontent TYPE="node"><html><body><p>one</p><p>two</p></body></html></richcontent>' +
        '<richcontent TYPE="NOTE"><html><body><p>note</p></body></html></richcontent>' +
        '<hook NAME="accessories/plugins/NodeNote.properties"><text>old note</text></hook></node>',
    );
    expect(document.sheets[0]!.nodes[0]).toMatchObject({ title: 'one two', note: { format: 'plain', text: 'note\nold note' } });
    expect(codes).toEqual(['freemind-richcontent-plain']);
  });

  it('keeps icons, cloud, font, attributes and user attributes, each with its entry', () => {
    const { document, codes } = imported(
      '<node TEXT="t" FOLDED="true" COLOR="#ff0000" POSITION="left" LINK="http://x" CREATED="1" MODIFIED="2">' +
        '<icon BUILTIN="idea"/><icon/><cloud COLOR="#eee"/><font SIZE="12"/><attribute NAME="owner" VALUE="me"/><edge STYLE="bezier"/></node>',
    );
    expect(document.sheets[0]!.nodes[0]!.extensions).toEqual({
      'org.nodera.import.freemind': {
        icons: ['idea', 'unknown'],
        cloud: { COLOR: '#eee' },
        font: { SIZE: '12' },
        attributes: { COLOR: '#ff0000', POSITION: 'left', LINK: 'http://x', CREATED: '1', MODIFIED: '2' },
        userAttributes: [{ name: 'owner', value: 'me' }],
      },
    });
    expect(codes).toEqual([
      'freemind-icon-extension',
      'freemind-cloud-visual',
      'freemind-font-visual',
      'freemind-folded-ignored',
      'freemind-attr-extension',
      'freemind-elements-dropped',
    ]);
  });

  it.each([
    ['a shared ID', '<node ID="a" TEXT="r"><arrowlink DESTINATION="b"/><node ID="b"/><node ID="b"/></node>', 0],
    ['a missing destination', '<node ID="a"><arrowlink/><arrowlink DESTINATION="zz"/></node>', 0],
    ['a link to itself', '<node ID="a"><arrowlink DESTINATION="a"/></node>', 0],
    ['a valid link', '<node ID="a"><node ID="b"><arrowlink DESTINATION="a"/></node></node>', 1],
  ])('arrow links: %s', (_name, body, relations) => {
    const result = run(body);
    if (!result.ok) throw new Error('failed');
    expect(result.document.sheets[0]!.relations).toHaveLength(relations);
    expect(codeCount(result, 'freemind-arrowlink-unmapped')).toBe(relations === 1 ? 0 : body.split('<arrowlink').length - 1);
    if (relations === 1) expect(result.document.sheets[0]!.relations![0]!.id).toBe('rel-1');
  });

  it.each([
    ['a reader failure', '<map><node></map>', 'freemind-xml-invalid'],
    ['another root', '<opml/>', 'freemind-root-missing'],
    ['no node', '<map><x/></map>', 'freemind-empty'],
    ['300 levels', `<map>${'<node>'.repeat(300)}${'</node>'.repeat(300)}</map>`, 'too-deep'],
  ])('refuses %s', (_name, text, code) => {
    const result = importFreeMind(utf8Source(text), {});
    expect(result).toMatchObject({ ok: false, code });
  });
});
