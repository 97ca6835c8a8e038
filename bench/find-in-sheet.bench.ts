// Find as you type on 20,000 topics, in Node: each keystroke's matching over titles and note
// texts (`findInSheet`, in the outline's order) against a plain substring scan of the same titles
// in the same run. The marks drawn afterwards touch only the matched boxes that are drawn.
import { it } from 'vitest';
import { findInSheet } from '../web/editing';
import { documentWithTopics } from '../web/test-fixtures/topic-documents';
import { percentile } from './measure';

it('find as you type on 20,000 topics against a plain substring scan of the titles', () => {
  const sheet = documentWithTopics(20000).sheets[0]!;
  // Every tenth topic has a note, read as its plain text the way the find bar does.
  const nodes = sheet.nodes.map((node, i) => (i % 10 === 0 ? { ...node, note: { format: 'plain' as const, text: `备注 ${node.title} 计划` } } : node));
  const withNotes = { ...sheet, nodes };
  const typed = ['t', 'to', 'top', 'topi', 'topic', 'topic 1', 'topic 12', '计', '计划'];
  const find: number[] = [];
  const scan: number[] = [];
  let found = 0;
  for (let round = 0; round < 12; round++) {
    for (const query of typed) {
      let start = performance.now();
      found += findInSheet(withNotes, query, (note) => note.text).length;
      find.push(performance.now() - start);
      start = performance.now();
      const needle = query.toLocaleLowerCase();
      found += nodes.filter((node) => node.title.toLocaleLowerCase().includes(needle)).length;
      scan.push(performance.now() - start);
    }
  }
  const p95Find = percentile(find.slice(typed.length * 2), 95);
  const p95Scan = percentile(scan.slice(typed.length * 2), 95);
  console.log(
    `find in sheet, 20,000 topics: p95 ${p95Find.toFixed(2)} ms per keystroke (goal < 16), plain title scan p95 ${p95Scan.toFixed(2)} ms; ratio ${(p95Find / p95Scan).toFixed(2)}× (${found} matches)`,
  );
});
