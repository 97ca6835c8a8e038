// Generated inputs of the import benchmarks: a large FreeMind map with HTML notes, a large
// Markdown list and a large JSON-variant XMind workbook, each of 20,000 topics.

import { zipSync } from 'fflate';

const TOPICS = 20_000;
const FANOUT = 8;

/** The parent index of topic `index` (> 0) in a tree where each topic has up to FANOUT children. */
function parentOf(index: number): number {
  return Math.floor((index - 1) / FANOUT);
}

/** Children lists of a 20,000-topic tree. */
function childLists(): number[][] {
  const children: number[][] = Array.from({ length: TOPICS }, () => []);
  for (let index = 1; index < TOPICS; index += 1) children[parentOf(index)]!.push(index);
  return children;
}

const NOTE =
  '<html><head></head><body><p>Note of a topic with <b>bold</b> and <i>italic</i> words, ' +
  'a list:</p><ul><li>first point &amp; more</li><li>second point</li></ul><p>终了。</p></body></html>';

/** A FreeMind map of 20,000 topics, each with an HTML note (about 6 MB). */
export function largeFreeMindMap(): string {
  const children = childLists();
  const out: string[] = ['<map version="1.0.1">\n'];
  const stack: { index: number; open: boolean }[] = [{ index: 0, open: true }];
  while (stack.length > 0) {
    const { index, open } = stack.pop()!;
    if (!open) {
      out.push('</node>\n');
      continue;
    }
    out.push(
      `<node ID="ID_${index}" TEXT="Topic ${index} &amp; text" CREATED="1283093380553" MODIFIED="1541843984558">\n`,
      `<richcontent TYPE="NOTE">\n${NOTE}\n</richcontent>\n`,
    );
    if (index % 50 === 0) out.push('<icon BUILTIN="idea"/>\n<font SIZE="12"/>\n');
    if (index % 100 === 7) out.push(`<arrowlink DESTINATION="ID_${index - 1}"/>\n`);
    stack.push({ index, open: false });
    const list = children[index]!;
    for (let child = list.length - 1; child >= 0; child -= 1) stack.push({ index: list[child]!, open: true });
  }
  out.push('</map>\n');
  return out.join('');
}

/** A Markdown list of 20,000 items nested by indentation (about 660 KB). */
export function largeMarkdownList(): string {
  const depth: number[] = new Array<number>(TOPICS).fill(0);
  const lines: string[] = [];
  const children = childLists();
  const stack = [...children[0]!].reverse();
  while (stack.length > 0) {
    const index = stack.pop()!;
    depth[index] = depth[parentOf(index)]! + 1;
    lines.push(`${'  '.repeat(depth[index]! - 1)}- Item number ${index} of the list`);
    const list = children[index]!;
    for (let child = list.length - 1; child >= 0; child -= 1) stack.push(list[child]!);
  }
  return lines.join('\n') + '\n';
}

/** A JSON-variant workbook of 20,000 topics as the bytes of its archive (about 3 MB of JSON). */
export function largeXmindWorkbook(): Uint8Array {
  // Topics shaped like those the workbook writer stores: UUID ids and a style record each.
  const uuid = (index: number, salt: number): string => `${(index * 7919 + salt).toString(16).padStart(8, '0')}-9583-4e32-9063-b9611e628e41`;
  const topics = Array.from({ length: TOPICS }, (_, index) => ({
    id: uuid(index, 0),
    title: `Topic ${index}`,
    style: { id: uuid(index, 1), properties: {} },
    notes: index % 10 === 0 ? { plain: { content: `A note for topic ${index}` } } : undefined,
    children: { attached: [] as unknown[] },
  }));
  for (let index = 1; index < TOPICS; index += 1) topics[parentOf(index)]!.children.attached.push(topics[index]);
  const content = JSON.stringify([{ id: 's', title: 'Sheet', rootTopic: topics[0], relationships: [{ id: 'r', end1Id: topics[1]!.id, end2Id: topics[2]!.id }] }]);
  return zipSync({ 'content.json': new TextEncoder().encode(content), 'manifest.json': new TextEncoder().encode('{"file-entries":{}}') });
}
