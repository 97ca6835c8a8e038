// PNG export in Debian's Chromium on a map at the PNG pixel budget (about 1,400 topics): `exportPng`
// against the browser drawing the same picture from SVG and encoding it (aim: at most 1.5 ×), and
// `encodePng` against the bare level-6 deflater it wraps, the browser's CompressionStream (aim: at
// most 1.2 ×), with fflate's deflater and the browser's own PNG encoder on the same pixels for
// scale, in one page and one run.
import { it } from 'vitest';
import { openBenchPage } from './chromium-page';
import type { PngFigures } from './png-page/main';

it('PNG export at the pixel budget in Chromium', async () => {
  const bench = await openBenchPage(new URL('./png-page/', import.meta.url));
  try {
    const f = await bench.page.evaluate(() => (window as unknown as { benchResult: Promise<PngFigures> }).benchResult);
    const show = (figure: { ms: number; bytes: number }) => `${figure.ms.toFixed(0)} ms, ${(figure.bytes / 1e6).toFixed(2)} MB`;
    console.log(
      [
        `picture ${f.width}×${f.height}, ${f.topics} topics`,
        `exportPng:                         ${show(f.exportPng)}; ratio to the SVG path ${(f.exportPng.ms / f.svgRaster.ms).toFixed(2)} (aim ≤ 1.5); longest main-thread task ${f.longestTask.toFixed(0)} ms (aim ≤ 100)`,
        `SVG drawn by the browser + toBlob:  ${show(f.svgRaster)} (baseline b)`,
        `encodePng:                         ${show(f.encodePng)}; ratio to the bare CompressionStream it wraps ${(f.encodePng.ms / f.compressionStream.ms).toFixed(2)} (aim ≤ 1.2); size ratio to the browser's PNG ${(f.encodePng.bytes / f.browserPng.bytes).toFixed(2)}`,
        `bare fflate Zlib level 6:          ${show(f.fflate)}`,
        `CompressionStream deflate:         ${show(f.compressionStream)}`,
        `OffscreenCanvas.convertToBlob:     ${show(f.browserPng)} (baseline a)`,
      ].join('\n'),
    );
  } finally {
    await bench.close();
  }
});
