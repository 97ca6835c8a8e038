// measureLabel for an export of 2,000 topics, measured three times as planning, scene building
// and writing do. Baseline: shaping every title directly with the font on every pass.
import { readFileSync } from 'node:fs';
import { test } from 'vitest';
import { measureLabel, parseExportFont } from '../web/layout/index';

test('measureLabel over an export of 2,000 topics', async () => {
  const { font } = await parseExportFont(new Uint8Array(readFileSync(new URL('../web/generated/NoderaCJKSans-Regular.ttf.gz', import.meta.url))));
  const titles = Array.from({ length: 2000 }, (_, i) => `主题 ${i} Topic review 第${i % 40}章`);
  const bold = (i: number): boolean => i % 10 === 0;

  let t0 = performance.now();
  for (let pass = 0; pass < 3; pass++) {
    titles.forEach((t, i) => {
      let advance = 0;
      for (const g of font.shape(t)) advance += g.xAdvance;
      void Math.max(120, Math.ceil((advance * (bold(i) ? 15 : 14)) / font.unitsPerEm + 28));
    });
  }
  const direct = performance.now() - t0;

  t0 = performance.now();
  titles.forEach((t, i) => measureLabel(font, t, bold(i)));
  const firstPass = performance.now() - t0;
  t0 = performance.now();
  for (let pass = 0; pass < 2; pass++) titles.forEach((t, i) => measureLabel(font, t, bold(i)));
  const cachedPasses = performance.now() - t0;

  console.log(
    [
      `shaping directly, 3 passes × 2,000 titles: ${direct.toFixed(1)} ms`,
      `measureLabel first pass: ${firstPass.toFixed(1)} ms; two more passes: ${cachedPasses.toFixed(2)} ms`,
      `three passes through measureLabel vs direct shaping: ${((firstPass + cachedPasses) / direct).toFixed(2)}`,
    ].join('\n'),
  );
});
