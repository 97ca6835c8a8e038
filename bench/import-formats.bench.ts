// The importers against peer libraries on the same input, in the same run: parseXml against saxes
// building the same element tree, importFreeMind against parseXml alone, importMarkdown against
// markdown-it's tokens, importXmind against fflate.unzipSync + JSON.parse; and how fast hostile
// XML is refused.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { unzipSync } from 'fflate';
import MarkdownIt from 'markdown-it';
import { SaxesParser } from 'saxes';
import { test } from 'vitest';
import { IMPORT_LIMITS, importFreeMind, importMarkdown, importXmind, parseXml, xmindSource } from '../web/formats/index';
import type { XmlElement } from '../web/formats/index';
import { utf8Source } from '../web/test-fixtures/import-sources';
import { largeFreeMindMap, largeMarkdownList, largeXmindWorkbook } from './import-inputs';
import { measure, showTiming } from './measure';
import type { Timing } from './measure';

/** The same element tree as parseXml's, built from saxes events. */
function saxesTree(text: string): XmlElement {
  const parser = new SaxesParser();
  const stack: XmlElement[] = [];
  let root: XmlElement | null = null;
  const addText = (piece: string): void => {
    const top = stack[stack.length - 1];
    if (!top) return;
    top.content.push(piece);
    top.text += piece;
  };
  parser.on('opentag', (tag) => {
    const element: XmlElement = { name: tag.name, attrs: Object.assign(Object.create(null) as Record<string, string>, tag.attributes), children: [], content: [], text: '' };
    const parent = stack[stack.length - 1];
    if (parent) {
      parent.children.push(element);
      parent.content.push(element);
    } else root = element;
    if (!tag.isSelfClosing) stack.push(element);
  });
  parser.on('closetag', (tag) => {
    if (!tag.isSelfClosing) stack.pop();
  });
  parser.on('text', addText);
  parser.on('cdata', addText);
  parser.write(text).close();
  return root!;
}

function ratio(label: string, subject: Timing, baseline: Timing, limit: number): string {
  const value = subject.cpu / baseline.cpu;
  return `${label}: ${value.toFixed(2)}× (${showTiming(subject)} against ${showTiming(baseline)}; target at most ${limit}×)`;
}

test('parseXml against saxes on the tutorial map and a 20,000-topic map', () => {
  const tutorial = readFileSync(path.resolve(import.meta.dirname, '../../shared/fixtures/freemind/freeplaneTutorial.mm'), 'utf8');
  const large = largeFreeMindMap();
  const rows: string[] = [];
  for (const [name, text] of [
    ['tutorial (404 KB)', tutorial],
    [`generated (${(large.length / 1e6).toFixed(1)} MB)`, large],
  ] as const) {
    const ours = measure(() => parseXml(text), 5, 2);
    const peer = measure(() => saxesTree(text), 5, 2);
    rows.push(ratio(`parseXml / saxes, ${name}`, ours, peer, 1));
  }
  const mapped = measure(() => importFreeMind(utf8Source(large), {}), 5, 1);
  const parsed = measure(() => parseXml(large), 5, 1);
  rows.push(ratio('importFreeMind (built and validated) / parseXml, generated map', mapped, parsed, 2));
  console.log(rows.join('\n'));
});

test('importMarkdown against markdown-it tokens on a 20,000-item list', () => {
  const text = largeMarkdownList();
  const markdown = new MarkdownIt();
  const ours = measure(() => importMarkdown(utf8Source(text), { mode: 'list' }), 7, 3);
  const peer = measure(() => markdown.parse(text, {}), 7, 3);
  console.log(ratio(`importMarkdown / markdown-it parse, ${(text.length / 1000).toFixed(0)} KB`, ours, peer, 0.5));
});

test('importXmind against unzipSync + JSON.parse on a 20,000-topic workbook', () => {
  const bytes = largeXmindWorkbook();
  const ours = measure(() => importXmind(xmindSource(bytes, IMPORT_LIMITS), {}), 7, 3);
  const peer = measure(() => JSON.parse(new TextDecoder().decode(unzipSync(bytes)['content.json'])), 7, 3);
  console.log(ratio(`importXmind / unzipSync + JSON.parse, ${(bytes.length / 1000).toFixed(0)} KB archive`, ours, peer, 2.5));
});

test('hostile XML is refused fast', () => {
  const laughs =
    '<!DOCTYPE lolz [<!ENTITY lol "lol">' +
    Array.from({ length: 9 }, (_, i) => `<!ENTITY lol${i + 1} "${`&lol${i === 0 ? '' : i};`.repeat(10)}">`).join('') +
    ']><lolz>&lol9;</lolz>';
  const deep = '<a>'.repeat(100_000) + '</a>'.repeat(100_000);
  const rows = [
    `billion laughs: ${showTiming(measure(() => parseXml(laughs)))} (target under 100 ms)`,
    `100,000-deep XML: ${showTiming(measure(() => parseXml(deep)))} (target under 100 ms)`,
  ];
  console.log(rows.join('\n'));
});
