// Vector export in Debian's Chromium on two maps: `sample-generated-2000` (one sheet, one page) and
// 100 sheets of 20 topics. PDF export against Chromium's own print-to-PDF of the same picture
// written as SVG (14000-px pages; one page as tall as the map fails to print), the longest
// main-thread task during each export, SVG export against PDF export, and drawing the written SVG
// against the same picture with its text in `text` elements.
import { it } from 'vitest';
import { openBenchPage } from './chromium-page';
import { median } from './measure';
import type { ExportFigures, VectorBench } from './vector-export-page/main';

const ROUNDS = 3;
const PRINT_PAGE = 14_000;
const f = (value: number) => value.toFixed(0);
const kib = (bytes: number) => `${(bytes / 1024).toFixed(0)} KiB`;

it('vector export: PDF against print-to-PDF, SVG against PDF, drawing the SVG', async () => {
  const bench = await openBenchPage(new URL('./vector-export-page/', import.meta.url));
  try {
    const { page, context } = bench;
    await page.waitForFunction(() => 'vectorBench' in window);
    const call = <K extends keyof VectorBench>(name: K, ...args: Parameters<VectorBench[K]>) =>
      page.evaluate(
        ({ name, args }) => (window as unknown as { vectorBench: Record<string, (...a: unknown[]) => Promise<unknown>> }).vectorBench[name]!(...args),
        { name, args },
      ) as ReturnType<VectorBench[K]>;

    for (const map of ['large', 'sheets'] as const) {
      const label = map === 'large' ? 'sample-generated-2000' : '100 sheets × 20 topics';
      const runs: Record<'pdf' | 'svg', ExportFigures[]> = { pdf: [], svg: [] };
      for (let round = 0; round < ROUNDS; round++) {
        runs.pdf.push(await call('exportOnce', map, 'pdf'));
        runs.svg.push(await call('exportOnce', map, 'svg'));
      }
      const pdf = median(runs.pdf.map((run) => run.ms));
      const svg = median(runs.svg.map((run) => run.ms));

      const picture = await call('svgText', map);
      const printer = await context.newPage();
      await printer.setContent(`<!doctype html><html><body style="margin:0">${picture.text.replace(/^<\?xml[^>]*>\n/, '')}</body></html>`);
      const prints: number[] = [];
      for (let round = 0; round < ROUNDS; round++) {
        const start = performance.now();
        await printer.pdf({ width: `${picture.width}px`, height: `${PRINT_PAGE}px`, printBackground: true, margin: { top: '0', right: '0', bottom: '0', left: '0' } });
        prints.push(performance.now() - start);
      }
      await printer.close();
      const print = median(prints);
      const tiles = Math.ceil(picture.height / PRINT_PAGE);

      console.log(
        `${label}: exportPdf ${f(pdf)} ms, ${kib(runs.pdf[0]!.bytes)}, longest main-thread task per run ${runs.pdf.map((run) => f(run.longestTaskMs)).join(' / ')} ms (aim 250; the first run reads the font); ` +
          `print-to-PDF of its SVG ${f(print)} ms (${tiles} pages); exportPdf/print ${(pdf / print).toFixed(2)} (aim ≤ 0.6)`,
      );
      console.log(
        `${label}: exportSvg ${f(svg)} ms, ${kib(runs.svg[0]!.bytes)}, longest main-thread task per run ${runs.svg.map((run) => f(run.longestTaskMs)).join(' / ')} ms; exportSvg/exportPdf ${(svg / pdf).toFixed(2)} (aim ≤ 0.25)`,
      );
      const drawn = await call('drawSvg', map);
      console.log(
        `${label}: drawing the SVG in Chromium (decode and draw) ${f(drawn.outlines)} ms with glyph outlines (${kib(drawn.outlineBytes)}), ` +
          `${f(drawn.systemText)} ms with system-font text (${kib(drawn.textBytes)}); ratio ${(drawn.outlines / drawn.systemText).toFixed(2)} (aim ≤ 2)`,
      );
    }
  } finally {
    await bench.close();
  }
});
