// Packages and text decoding against the plain library calls on the same input, in the same run:
// readPackage of a 20,000-topic package with 20 MiB of pictures against fflate's unzipSync,
// JSON.parse and validateDocument; packPackage against zipSync and JSON.stringify; the safe JSON
// parse against JSON.parse on a document of about 7.6 MB; decodeText of 50 MiB of GB18030 against
// the platform decoder. Prints figures and ratios; never fails on a time.
import { readFileSync } from 'node:fs';
import { unzipSync, zipSync } from 'fflate';
import { test } from 'vitest';
import { decodeText, packPackage, parseJsonSafely, readPackage, writeJson } from '../web/formats/index';
import { validateDocument } from '../web/model/index';
import { median } from './measure';
import { packageInput } from './package-input';
import { documentWithTopics } from '../web/test-fixtures/topic-documents';

const MiB = 1024 * 1024;

async function timed(rounds: number, run: () => unknown): Promise<number> {
  const times: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    await run();
    times.push(performance.now() - t0);
  }
  return median(times);
}

function report(name: string, ours: number, baseline: number, baselineName: string): void {
  console.log(`${name}: ${ours.toFixed(1)} ms against ${baselineName} ${baseline.toFixed(1)} ms, ratio ${(ours / baseline).toFixed(2)}`);
}

test('package read and write against fflate and JSON on 20,000 topics and 20 MiB of pictures', async () => {
  const { document, assets } = await packageInput();
  const packed = await packPackage(document, { assets });
  if (!packed.ok) throw new Error(packed.message);
  const bytes = packed.bytes;
  const read = await timed(5, async () => {
    const result = await readPackage(bytes);
    if (!result.ok) throw new Error(result.report.issues[0]?.message);
  });
  const plainRead = await timed(5, () => {
    const entries = unzipSync(bytes);
    validateDocument(JSON.parse(new TextDecoder().decode(entries['document.json']!)));
  });
  report('readPackage', read, plainRead, 'unzipSync + JSON.parse + validateDocument');
  const pack = await timed(3, () => packPackage(document, { assets }));
  const plainPack = await timed(3, () => zipSync({ 'document.json': new TextEncoder().encode(JSON.stringify(document, null, 2)), ...Object.fromEntries(assets) }, { level: 6 }));
  report('packPackage', pack, plainPack, 'zipSync + JSON.stringify');
});

test('safe JSON parse against JSON.parse on a document of about 7.6 MB', async () => {
  let count = 60_000;
  let text = writeJson(documentWithTopics(count));
  while (text.length < 7.6e6) {
    count = Math.ceil((count * 7.6e6) / text.length);
    text = writeJson(documentWithTopics(count));
  }
  const safe = await timed(9, () => parseJsonSafely(text));
  const plain = await timed(9, () => JSON.parse(text));
  report(`parseJsonSafely (${(text.length / 1e6).toFixed(1)} MB)`, safe, plain, 'JSON.parse');
});

test('decodeText of 50 MiB of GB18030 against the platform decoder', async () => {
  const piece = new Uint8Array(readFileSync(new URL('../web/test-fixtures/real-files/gbk.txt', import.meta.url)));
  const bytes = new Uint8Array(Math.floor((50 * MiB) / piece.length) * piece.length);
  for (let at = 0; at < bytes.length; at += piece.length) bytes.set(piece, at);
  const ours = await timed(5, () => {
    if (!decodeText(bytes).ok) throw new Error('not decoded');
  });
  const plain = await timed(5, () => new TextDecoder('gb18030', { fatal: true }).decode(bytes));
  report('decodeText (50 MiB GB18030)', ours, plain, "TextDecoder('gb18030', {fatal: true})");
});
