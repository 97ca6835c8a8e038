// The outline writers over a generated 20,000-topic map (with notes on every tenth topic, so the
// note paths are timed too), against JSON.stringify of the same document in the same run (aim:
// each writer at most 2 × JSON.stringify), and encodePng of a 2048 × 2048 raster against the bare
// level-6 compressor it wraps (aim: at most 1.2 ×).
import { test } from 'vitest';
import { encodePng, writeMarkdownOutline, writeOpmlOutline } from '../web/export/index';
import type { Document, Node } from '../web/model/index';
import { generatedSample } from '../web/samples/index';
import { measure, showTiming } from './measure';

/** The same document with each sheet's topics listed in preorder, as the document kernel lists them. */
function inKernelOrder(document: Document): Document {
  return {
    ...document,
    sheets: document.sheets.map((sheet) => {
      const byId = new Map(sheet.nodes.map((node) => [node.id, node]));
      const nodes: Node[] = [];
      const stack = [sheet.rootNodeId];
      while (stack.length > 0) {
        const node = byId.get(stack.pop()!)!;
        nodes.push(node);
        for (let i = node.children.length - 1; i >= 0; i -= 1) stack.push(node.children[i]!);
      }
      return { ...sheet, nodes };
    }),
  };
}

test('outline writers over 20,000 topics against JSON.stringify', () => {
  const generated = generatedSample(20_000);
  generated.sheets[0]!.nodes.forEach((node, index) => {
    if (index % 10 === 0) node.note = { format: 'plain', text: `第 ${index} 条备注\n# 不是标题\n\`\`\`\ncode \\ here\n\`\`\`` };
  });
  // As the workspace exports it (read from the kernel, topics in preorder), and as generated (breadth first).
  for (const [name, document] of [['kernel order', inKernelOrder(generated)], ['breadth-first order', generated]] as const) {
    const json = measure(() => JSON.stringify(document), 9, 3);
    const markdown = measure(() => writeMarkdownOutline(document, { mode: 'headings', includeNotes: true }), 9, 3);
    const opml = measure(() => writeOpmlOutline(document), 9, 3);
    console.log(
      [
        `topics in ${name}:`,
        `JSON.stringify (baseline): ${showTiming(json)}`,
        `writeMarkdownOutline:      ${showTiming(markdown)}; ratio ${(markdown.cpu / json.cpu).toFixed(2)} (aim ≤ 2)`,
        `writeOpmlOutline:          ${showTiming(opml)}; ratio ${(opml.cpu / json.cpu).toFixed(2)} (aim ≤ 2)`,
      ].join('\n'),
    );
  }
});

test('encodePng against the bare deflate it wraps', async () => {
  const [width, height] = [2048, 2048];
  const rgba = new Uint8Array(width * height * 4);
  // Flat areas with some detail, like a map: bands of colour with a thin grid.
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const at = (y * width + x) * 4;
      const line = x % 64 === 0 || y % 48 === 0;
      rgba.set(line ? [113, 148, 127, 255] : [250, 251, 248 - ((y >> 7) & 7), 255], at);
    }
  }
  // The bare compressor encodePng wraps: the runtime's CompressionStream, fed the same row batches.
  const bare = async () => {
    const rowBytes = width * 4 + 1;
    const rowsPerBatch = Math.floor((1 << 20) / rowBytes);
    const batch = new Uint8Array(rowsPerBatch * rowBytes);
    const stream = new CompressionStream('deflate');
    const writer = stream.writable.getWriter();
    const reading = new Response(stream.readable).arrayBuffer();
    for (let top = 0; top < height; top += rowsPerBatch) {
      const rows = Math.min(rowsPerBatch, height - top);
      for (let y = 0; y < rows; y += 1) batch.set(rgba.subarray((top + y) * width * 4, (top + y + 1) * width * 4), y * rowBytes + 1);
      await writer.write(batch.subarray(0, rows * rowBytes));
    }
    await writer.close();
    await reading;
  };
  const times = async (run: () => Promise<unknown> | unknown) => {
    const all: number[] = [];
    for (let i = 0; i < 4; i += 1) {
      const t0 = performance.now();
      await run();
      all.push(performance.now() - t0);
    }
    return all.sort((a, b) => a - b)[1]!;
  };
  const bareMs = await times(bare);
  const encodeMs = await times(() => encodePng(width, height, rgba));
  const result = await encodePng(width, height, rgba);
  console.log(
    [
      `bare CompressionStream, 2048×2048:   ${bareMs.toFixed(1)} ms`,
      `encodePng, 2048×2048:               ${encodeMs.toFixed(1)} ms; ratio ${(encodeMs / bareMs).toFixed(2)} (aim ≤ 1.2); ${result.ok ? result.bytes.length : 0} bytes`,
    ].join('\n'),
  );
});
