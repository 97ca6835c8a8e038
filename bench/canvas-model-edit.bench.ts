// buildCanvasModel on a generated 10,000-topic map after one new topic, as the canvas rebuilds it
// on Tab: with the view's remembered topic sizes against measuring every topic afresh. Each round
// adds a topic under the root the way the document projection does (new objects for the new topic
// and its parent only). Prints figures; never fails on a time.
import { test } from 'vitest';
import { TopicMeasureCache, buildCanvasModel } from '../web/canvas/index';
import { generatedSample } from '../web/samples/index';
import type { Document } from '../web/model/index';

const ROUNDS = 30;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

function withNewTopic(doc: Document, k: number): Document {
  const sheet = doc.sheets[0]!;
  const id = `bench-${k}`;
  const nodes = sheet.nodes.map((n) => (n.id === sheet.rootNodeId ? { ...n, children: [...n.children, id] } : n));
  nodes.push({ id, title: `新主题 ${k}`, children: [] });
  return { ...doc, sheets: [{ ...sheet, nodes }] };
}

test('canvas model after one new topic on 10,000 topics', () => {
  const docs = [generatedSample(10_000)];
  for (let k = 1; k <= 2 * ROUNDS + 10; k++) docs.push(withNewTopic(docs[k - 1]!, k));
  const cache = new TopicMeasureCache();
  const collapsed = new Set<string>();
  const fresh: number[] = [];
  const cached: number[] = [];
  let k = 0;
  for (let warm = 0; warm < 10; warm++) {
    buildCanvasModel(docs[k]!, docs[k]!.sheets[0]!, { collapsed });
    buildCanvasModel(docs[k]!, docs[k]!.sheets[0]!, { collapsed, measureCache: cache });
    k++;
  }
  for (let r = 0; r < ROUNDS; r++) {
    for (const [times, options] of [
      [fresh, { collapsed }],
      [cached, { collapsed, measureCache: cache }],
    ] as const) {
      const doc = docs[k++]!;
      const t0 = performance.now();
      buildCanvasModel(doc, doc.sheets[0]!, options);
      times.push(performance.now() - t0);
    }
  }
  console.log(
    `canvas model after a new topic, 10,000 topics: every topic measured ${median(fresh).toFixed(1)} ms, ` +
      `remembered sizes ${median(cached).toFixed(1)} ms (medians of ${ROUNDS})`,
  );
});
