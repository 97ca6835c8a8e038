// buildCanvasModel on a generated 10,000-topic map after one new topic, as the canvas rebuilds it
// on Tab: with the view's remembered topic sizes (and its kept layouter) against measuring every
// topic afresh. Each round adds a topic under the root the way the document projection does (new
// objects for the new topic and its parent only), or retitles one topic as typing does.
// Prints figures; never fails on a time.
import { test } from 'vitest';
import { TopicMeasureCache, buildCanvasModel, type CanvasModelOptions } from '../web/canvas/index';
import { IncrementalLayout } from '../web/layout/index';
import { generatedSample } from '../web/samples/index';
import { DocumentKernel, type Document } from '../web/model/index';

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

function withTitle(doc: Document, k: number): Document {
  const sheet = doc.sheets[0]!;
  // One topic of a first-level branch in the middle of the map gets one more character.
  const id = sheet.nodes[Math.floor(sheet.nodes.length / 2)]!.id;
  const nodes = sheet.nodes.map((n) => (n.id === id ? { ...n, title: `${n.title}${k % 10}` } : n));
  return { ...doc, sheets: [{ ...sheet, nodes }] };
}

/** Builds the documents in turn with each set of options, interleaved; medians per set. */
function interleaved(docs: Document[], contenders: CanvasModelOptions[]): number[] {
  const times = contenders.map(() => [] as number[]);
  let k = 0;
  for (let warm = 0; warm < 10; warm++) for (const options of contenders) buildCanvasModel(docs[k]!, docs[k++]!.sheets[0]!, options);
  for (let r = 0; r < ROUNDS; r++) {
    contenders.forEach((options, i) => {
      const doc = docs[k++]!;
      const t0 = performance.now();
      buildCanvasModel(doc, doc.sheets[0]!, options);
      times[i]!.push(performance.now() - t0);
    });
  }
  return times.map(median);
}

for (const [edit, change] of [
  ['one new topic', withNewTopic],
  ['one typed character', withTitle],
] as const) {
  test(`canvas model after ${edit} on 10,000 topics`, () => {
    const contenders: CanvasModelOptions[] = [
      { collapsed: new Set() },
      { collapsed: new Set(), measureCache: new TopicMeasureCache() },
      { collapsed: new Set(), measureCache: new TopicMeasureCache(), layouter: new IncrementalLayout() },
    ];
    // As the editor holds it: the kernel lists a sheet's topics in preorder.
    const docs = [DocumentKernel.fromPortable(generatedSample(10_000)).toPortable()];
    for (let k = 1; k <= contenders.length * (ROUNDS + 10); k++) docs.push(change(docs[k - 1]!, k));
    const [fresh, cached, kept] = interleaved(docs, contenders);
    console.log(
      `canvas model after ${edit}, 10,000 topics: every topic measured ${fresh!.toFixed(1)} ms, ` +
        `remembered sizes ${cached!.toFixed(1)} ms, remembered sizes and layouts ${kept!.toFixed(1)} ms (medians of ${ROUNDS})`,
    );
  });
}
