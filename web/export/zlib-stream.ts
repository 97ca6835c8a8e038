// One zlib stream (RFC 1950, DEFLATE at the default level 6) fed piece by piece. The runtime's own
// CompressionStream is native zlib and, in Chromium, half again as fast as fflate on a picture at
// the pixel budget; fflate's streaming deflater serves where a runtime has none.

import { Zlib } from 'fflate';

/** A zlib stream being written: pieces in, then all the compressed bytes. */
export interface ZlibWriter {
  /** Compresses a piece; once the promise settles the piece may be reused. */
  push(piece: Uint8Array): Promise<void>;
  /** Ends the stream and answers its compressed bytes in order. */
  finish(): Promise<Uint8Array[]>;
}

function nativeWriter(): ZlibWriter {
  const stream = new CompressionStream('deflate');
  const writer = stream.writable.getWriter();
  const chunks: Uint8Array[] = [];
  const reading = (async () => {
    const reader = stream.readable.getReader();
    for (let read = await reader.read(); !read.done; read = await reader.read()) chunks.push(read.value);
  })();
  return {
    // The write settles once the transform has taken the piece into the compressor.
    push: (piece) => writer.write(piece as Uint8Array<ArrayBuffer>),
    finish: async () => {
      await writer.close();
      await reading;
      return chunks;
    },
  };
}

function fflateWriter(): ZlibWriter {
  const chunks: Uint8Array[] = [];
  const deflater = new Zlib({ level: 6 }, (data) => chunks.push(data));
  return {
    // fflate copies what it is given into its own window.
    push: async (piece) => deflater.push(piece, false),
    finish: async () => {
      deflater.push(new Uint8Array(0), true);
      return chunks;
    },
  };
}

/** A zlib writer at level 6: the runtime's compressor when it has one, else fflate's. */
export function openZlibWriter(): ZlibWriter {
  return typeof CompressionStream === 'function' ? nativeWriter() : fflateWriter();
}
