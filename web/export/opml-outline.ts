// The OPML 2.0 outline of a document: one `outline` element per topic, the note as `_note`.

import type { Document } from '../model';
import { walkOutline } from './outline-walk';
import { escapeXml, escapeXmlAttribute } from './xml-escape';

/** The document's sheets as one OPML 2.0 text, every sheet's tree one after the other in the body. */
export function writeOpmlOutline(document: Document): string {
  const lines = [
    '<?xml version="1.0" encoding="UTF-8"?>',
    '<opml version="2.0">',
    '  <head>',
    `    <title>${escapeXml(document.title)}</title>`,
    '  </head>',
    '  <body>',
  ];
  // Indentation by depth, made once per depth rather than once per line.
  const indents: string[] = [];
  const indent = (depth: number) => (indents[depth] ??= '  '.repeat(depth + 2));
  for (const sheet of document.sheets) {
    const { nodes, depths } = walkOutline(sheet);
    // Depths of the elements still open, innermost last.
    const open: number[] = [];
    for (let index = 0; index < nodes.length; index += 1) {
      const node = nodes[index]!;
      const depth = depths[index]!;
      while (open.length > 0 && open[open.length - 1]! >= depth) lines.push(indent(open.pop()!) + '</outline>');
      const note = node.note?.text ?? '';
      const attributes = note === '' ? `text="${escapeXmlAttribute(node.title)}"` : `text="${escapeXmlAttribute(node.title)}" _note="${escapeXmlAttribute(note)}"`;
      const hasChildren = (depths[index + 1] ?? -1) > depth;
      lines.push(`${indent(depth)}<outline ${attributes}${hasChildren ? '>' : '/>'}`);
      if (hasChildren) open.push(depth);
    }
    while (open.length > 0) lines.push(indent(open.pop()!) + '</outline>');
  }
  lines.push('  </body>', '</opml>');
  return `${lines.join('\n')}\n`;
}
