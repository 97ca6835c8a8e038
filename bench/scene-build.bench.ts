// buildSheetScene over a generated 2,000-topic map (goal: under 80 ms). Baselines in the same run:
// the same build over 200 topics (a ratio near 10 is linear) and the bare layout of the same
// 2,000 topics (what the scene adds on top of layout).
import { test } from 'vitest';
import { buildSheetScene, layoutSheet, visibleLayoutNodes, estimateTopicSize } from '../web/layout/index';
import { effectiveSheetLayout } from '../web/model/index';
import { generatedSample } from '../web/samples/index';

function median(runs: number, fn: () => void): number {
  const times: number[] = [];
  for (let r = 0; r < runs; r++) {
    const t0 = performance.now();
    fn();
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)]!;
}

test('buildSheetScene over 2,000 topics', () => {
  const big = generatedSample(2000);
  const small = generatedSample(200);
  const build = (doc: typeof big) => {
    const r = buildSheetScene(doc, doc.sheets[0]!, { maxEdge: 1_000_000 });
    if (!r.ok) throw new Error(r.message);
  };
  for (let i = 0; i < 5; i++) build(big);
  const sceneBig = median(25, () => build(big));
  const sceneSmall = median(25, () => build(small));
  const layoutOf = (doc: typeof big) => {
    const sheet = doc.sheets[0]!;
    return layoutSheet({
      sheetId: sheet.id,
      direction: sheet.layout.direction,
      spec: effectiveSheetLayout(sheet),
      nodes: visibleLayoutNodes(sheet, null, new Set(), (t) => {
        const s = estimateTopicSize(t.title);
        return { width: s.width + 16, height: s.height };
      }),
      documentVersion: 1,
      visibleSetVersion: 1,
      measurementVersion: 1,
    });
  };
  const layoutOnly = median(25, () => layoutOf(big));
  const layoutSmall = median(25, () => layoutOf(small));
  console.log(
    [
      `buildSheetScene 2,000 topics: ${sceneBig.toFixed(2)} ms (median of 25; goal < 80 ms)`,
      `buildSheetScene   200 topics: ${sceneSmall.toFixed(2)} ms; ratio 2,000/200 = ${(sceneBig / sceneSmall).toFixed(2)}`,
      `layout alone, 2,000 topics:   ${layoutOnly.toFixed(2)} ms; scene / layout = ${(sceneBig / layoutOnly).toFixed(2)}`,
      `layout alone,   200 topics:   ${layoutSmall.toFixed(2)} ms; ratio 2,000/200 = ${(layoutOnly / layoutSmall).toFixed(2)}`,
    ].join('\n'),
  );
});
