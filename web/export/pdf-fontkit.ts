// The font engine handed to the PDF writer: upstream fontkit, with the one call the writer still
// makes in fontkit's old form bridged. The writer reads a font subset through the old
// `subset.encodeStream()` (a stream of data and end events); fontkit 2 answers `subset.encode()`
// with the bytes at once. The writer also shapes each line twice, once to measure it and once to
// draw it; the font keeps the last line it shaped so the second time is free.

import { create, type Font } from 'fontkit';
import type { PDFDocument } from 'pdf-lib';

/** The font engine as the PDF writer takes it. */
type WriterFontkit = Parameters<PDFDocument['registerFontkit']>[0];

type StreamEvent = 'data' | 'end' | 'error';
type Listener = (value?: unknown) => void;

interface EncodingSubset {
  encode(): Uint8Array;
}

/** The subset's bytes as the old stream: one data event and an end, once the listeners are on. */
function encodeStream(subset: EncodingSubset) {
  const listeners: Record<StreamEvent, Listener[]> = { data: [], end: [], error: [] };
  const stream = {
    on(event: StreamEvent, listener: Listener) {
      listeners[event].push(listener);
      return stream;
    },
  };
  // The writer chains its listeners on the returned stream, so the events wait for a microtask.
  queueMicrotask(() => {
    let bytes: Uint8Array;
    try {
      bytes = subset.encode();
    } catch (error) {
      for (const listener of listeners.error) listener(error);
      return;
    }
    for (const listener of listeners.data) listener(bytes);
    for (const listener of listeners.end) listener();
  });
  return stream;
}

type LayoutCall = (text: string, features?: unknown) => unknown;

type WriterFont = ReturnType<WriterFontkit['create']>;

/**
 * Fonts already read, by their bytes. Reading the export font's character map and shaping tables
 * takes a noticeable turn of the event loop on its first text; every export hands over the same
 * bytes, so they are read once. Each export still makes a subset of its own.
 */
const fonts = new WeakMap<Uint8Array, WriterFont>();

/** Upstream fontkit for the PDF writer: its fonts' subsets also answer `encodeStream()`. */
export const pdfFontkit: WriterFontkit = {
  create(bytes: Uint8Array) {
    let read = fonts.get(bytes);
    if (read === undefined) {
      read = readFont(bytes);
      fonts.set(bytes, read);
    }
    return read;
  },
};

/** Reads the font, with the subset stream and the last shaped line added. */
function readFont(bytes: Uint8Array): WriterFont {
  const font = create(bytes) as unknown as Omit<Font, 'layout'> & { createSubset(): EncodingSubset; layout: LayoutCall };
  const createSubset = font.createSubset.bind(font);
  font.createSubset = () => {
    const subset = createSubset();
    return Object.assign(subset, { encodeStream: () => encodeStream(subset) });
  };
  // The writer only reads a shaped line, so handing the same run out twice is safe.
  const layout = font.layout.bind(font) as LayoutCall;
  let last: { text: string; features: unknown; run: unknown } | null = null;
  font.layout = (text, features) => {
    if (last === null || last.text !== text || last.features !== features) last = { text, features, run: layout(text, features) };
    return last.run;
  };
  return font as unknown as WriterFont;
}
