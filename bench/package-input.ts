// The package the package benchmarks read: 20,000 topics (the most an import accepts) and 20
// pictures of 1 MiB of noise, as incompressible as photographs. Runs in Node and in a page.
import { sha256Hex } from '../web/formats/index';
import type { Document } from '../web/model/index';
import { documentWithTopics } from '../web/test-fixtures/topic-documents';

const MiB = 1024 * 1024;

/** Pseudo-random bytes from a seed. */
function noise(length: number, seed: number): Uint8Array {
  const bytes = new Uint8Array(length);
  let x = seed >>> 0 || 1;
  for (let i = 0; i < length; i++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    bytes[i] = x & 0xff;
  }
  return bytes;
}

/** A 20,000-topic document with 20 MiB of pictures, and the pictures' bytes by package path. */
export async function packageInput(): Promise<{ document: Document; assets: Map<string, Uint8Array> }> {
  // The root and 19,999 topics below it.
  const document = documentWithTopics(19_999);
  const assets = new Map<string, Uint8Array>();
  const nodes = document.sheets[0]!.nodes;
  for (let i = 0; i < 20; i++) {
    const bytes = noise(MiB, i + 1);
    const sha256 = await sha256Hex(bytes);
    const asset = { id: `sha256:${sha256}`, path: `assets/${sha256}.png`, sha256, sizeBytes: bytes.length, mimeType: 'image/png' };
    document.assets.push(asset);
    nodes[i + 1]!.assetIds = [asset.id];
    assets.set(asset.path, bytes);
  }
  return { document, assets };
}
