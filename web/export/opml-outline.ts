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
  for (const sheet of document.sheets) {
    const { nodes, depths } = walkOutline(sheet);
    // Depths of the elements still open, innermost last.
    const open: number[] = [];
    nodes.forEach((node, index) => {
      const depth = depths[index]!;
      while (open.length > 0 && open[open.length - 1]! >= depth) lines.push(`${'  '.repeat(open.pop()! + 2)}</outline>`);
      const note = node.note?.text ?? '';
      const attributes = `text="${escapeXmlAttribute(node.title)}"${note === '' ? '' : ` _note="${escapeXmlAttribute(note)}"`}`;
      const hasChildren = (depths[index + 1] ?? -1) > depth;
      lines.push(`${'  '.repeat(depth + 2)}<outline ${attributes}${hasChildren ? '>' : '/>'}`);
      if (hasChildren) open.push(depth);
    });
    while (open.length > 0) lines.push(`${'  '.repeat(open.pop()! + 2)}</outline>`);
  }
  lines.push('  </body>', '</opml>');
  return `${lines.join('\n')}\n`;
}
