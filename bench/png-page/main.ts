// Page side of the PNG benchmark: a map at the PNG pixel budget exported by `exportPng`, its pixels
// encoded by `encodePng`, by the bare deflaters it could wrap, and by the browser's own encoder, and
// the same picture drawn by the browser from SVG, all in one page and one run.
import { Zlib } from 'fflate';
import fontUrl from '../../web/generated/NoderaCJKSans-Regular.ttf.gz?url';
import { encodePng, exportPng, planStackedScene } from '../../web/export/index';
import { measureLabel, preloadExportFont } from '../../web/layout/index';
import { pictureBudgetDocument } from '../../web/test-fixtures/picture-budget-document';
import { sceneSvg } from './scene-svg';

/** One measured way of making the picture: its median time and the bytes it wrote. */
export interface Figure {
  ms: number;
  bytes: number;
}

/** What the page reports to the benchmark. */
export interface PngFigures {
  width: number;
  height: number;
  topics: number;
  exportPng: Figure;
  /** The longest main-thread task seen during `exportPng` runs, in ms. */
  longestTask: number;
  encodePng: Figure;
  fflate: Figure;
  compressionStream: Figure;
  browserPng: Figure;
  svgRaster: Figure;
}

const RUNS = 3;

async function median(run: () => Promise<number>): Promise<Figure> {
  const times: number[] = [];
  let bytes = 0;
  for (let i = 0; i < RUNS; i += 1) {
    const start = performance.now();
    bytes = await run();
    times.push(performance.now() - start);
  }
  return { ms: times.sort((a, b) => a - b)[Math.floor(RUNS / 2)]!, bytes };
}

/** The raster's rows, each behind its filter byte, in the batches the encoder uses. */
function* rowBatches(width: number, height: number, rgba: Uint8Array): Generator<[Uint8Array, boolean]> {
  const rowBytes = width * 4;
  const rows = Math.max(1, Math.floor((1 << 20) / (rowBytes + 1)));
  const batch = new Uint8Array(rows * (rowBytes + 1));
  for (let top = 0; top < height; top += rows) {
    const count = Math.min(rows, height - top);
    for (let row = 0; row < count; row += 1) batch.set(rgba.subarray((top + row) * rowBytes, (top + row + 1) * rowBytes), row * (rowBytes + 1) + 1);
    yield [batch.subarray(0, count * (rowBytes + 1)), top + count >= height];
  }
}

async function run(): Promise<PngFigures> {
  const font = await preloadExportFont(fetch(fontUrl).then((response) => response.arrayBuffer()));
  const document = pictureBudgetDocument();
  let longestTask = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longestTask = Math.max(longestTask, entry.duration);
  }).observe({ type: 'longtask' });
  // Warm: the first run loads glyphs and compiles the painter.
  const warm = await exportPng(document, { loadFont: async () => font });
  if (!warm.ok) throw new Error(warm.message);
  longestTask = 0;
  let png = warm.bytes;
  const exportFigure = await median(async () => {
    const result = await exportPng(document, { loadFont: async () => font });
    if (!result.ok) throw new Error(result.message);
    png = result.bytes;
    return result.bytes.length;
  });
  const taskDuringExport = longestTask;

  const bitmap = await createImageBitmap(new Blob([png as Uint8Array<ArrayBuffer>], { type: 'image/png' }));
  const { width, height } = bitmap;
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext('2d')!;
  context.drawImage(bitmap, 0, 0);
  const image = context.getImageData(0, 0, width, height);
  const rgba = new Uint8Array(image.data.buffer);

  const encodeFigure = await median(async () => {
    const result = await encodePng(width, height, rgba);
    return result.ok ? result.bytes.length : 0;
  });
  const fflateFigure = await median(async () => {
    let bytes = 0;
    const deflater = new Zlib({ level: 6 }, (data) => (bytes += data.length));
    for (const [batch, last] of rowBatches(width, height, rgba)) deflater.push(batch, last);
    return bytes;
  });
  const streamFigure = await median(async () => {
    const stream = new CompressionStream('deflate');
    const writer = stream.writable.getWriter();
    const written = (async () => {
      for (const [batch] of rowBatches(width, height, rgba)) await writer.write(batch as Uint8Array<ArrayBuffer>);
      await writer.close();
    })();
    const out = await new Response(stream.readable).arrayBuffer();
    await written;
    return out.byteLength;
  });
  const browserFigure = await median(async () => {
    const target = new OffscreenCanvas(width, height);
    target.getContext('2d')!.putImageData(image, 0, 0);
    return (await target.convertToBlob({ type: 'image/png' })).size;
  });
  const planned = planStackedScene(document, { maxEdge: 16384, measure: (title, bold) => measureLabel(font.font, title, bold) });
  if (!planned.ok) throw new Error(planned.message);
  const svg = sceneSvg(planned.scene);
  const svgFigure = await median(async () => {
    const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    const picture = new Image();
    picture.src = url;
    await picture.decode();
    const target = window.document.createElement('canvas');
    target.width = width;
    target.height = height;
    target.getContext('2d')!.drawImage(picture, 0, 0);
    URL.revokeObjectURL(url);
    const blob = await new Promise<Blob>((resolve) => target.toBlob((made) => resolve(made!), 'image/png'));
    return blob.size;
  });
  return {
    width,
    height,
    topics: planned.scene.nodes.length,
    exportPng: exportFigure,
    longestTask: taskDuringExport,
    encodePng: encodeFigure,
    fflate: fflateFigure,
    compressionStream: streamFigure,
    browserPng: browserFigure,
    svgRaster: svgFigure,
  };
}

(window as unknown as { benchResult: Promise<PngFigures> }).benchResult = run();
