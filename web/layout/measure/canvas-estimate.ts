// The canvas model's size estimate: arithmetic over character classes, never rendered text, so a
// document gets the same layout on every machine. Widths are summed in hundredths of the font
// size (0.62 → 62) so that the rounding up of exact sums never trips over floating-point noise.

/** The title shown for a topic whose title is blank. */
export const PLACEHOLDER_TITLE = '无标题';
/** Font size of the note preview under a title. */
const NOTE_FONT_SIZE = 12;
/** Height of one line of note or attachment preview. */
const META_LINE_HEIGHT = 21;
const META_START = 30;
const HORIZONTAL_PADDING = 36;
const VERTICAL_PADDING = 24;
const NARROW = 62;
const WIDE = 100;

/** Title font size and width limits at one depth. */
export interface LevelMetrics {
  fontSize: number;
  maxWidth: number;
  minWidth: number;
}

/** Title font size and width limits of a topic at a depth (root, first level, deeper). */
export function levelMetrics(level: number): LevelMetrics {
  if (level <= 0) return { fontSize: 22, maxWidth: 320, minWidth: 176 };
  if (level === 1) return { fontSize: 17, maxWidth: 280, minWidth: 128 };
  return { fontSize: 15, maxWidth: 280, minWidth: 112 };
}

function isNarrow(codePoint: number): boolean {
  return codePoint >= 0x20 && codePoint <= 0x7e;
}

/** Sum of character weights in hundredths (narrow 62, wide 100) over the code points of a text. */
function weightSum(text: string): number {
  let sum = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
      const d = text.charCodeAt(i + 1);
      if (d >= 0xdc00 && d <= 0xdfff) i++;
    }
    sum += isNarrow(c) ? NARROW : WIDE;
  }
  return sum;
}

/** Width of a meta line (note or attachments): 30 plus its characters at the note size. */
function metaWidth(text: string): number {
  return META_START + (NOTE_FONT_SIZE * weightSum(text)) / 100;
}

/** Lines the text wraps into at `wrapWidth`, with characters worth `fontSize` × weight. */
function countLines(text: string, fontSize: number, wrapWidth: number): number {
  const limit = wrapWidth * 100;
  let lines = 1;
  let used = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 10) {
      lines++;
      used = 0;
      continue;
    }
    if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
      const d = text.charCodeAt(i + 1);
      if (d >= 0xdc00 && d <= 0xdfff) i++;
    }
    const w = fontSize * (isNarrow(c) ? NARROW : WIDE);
    if (used + w > limit) {
      lines++;
      used = w;
    } else {
      used += w;
    }
  }
  return lines;
}

/** What besides the title a topic's estimate counts: depth, note and attachments. */
export interface EstimateOptions {
  level?: number;
  note?: string;
  attachments?: string;
}

/** A width and a height. */
export interface Size {
  width: number;
  height: number;
}

/** Height of a title of `lines` lines at `fontSize`, with the box padding. */
function titleBlockHeight(lines: number, fontSize: number): number {
  // (lines + ½ when wrapped) · f · 1.5 + 24, in quarters to stay exact.
  const halfLines = 2 * lines + (lines > 1 ? 1 : 0);
  return Math.ceil((halfLines * fontSize * 3 + VERTICAL_PADDING * 4) / 4);
}

/** The canvas-model size of a title; without a level it is the bare estimate. */
export function estimateTopicSize(title: string, options?: EstimateOptions): Size {
  const level = options?.level;
  if (level === undefined) return { width: Math.max(120, 12 + 14 * title.length), height: 40 };

  const { fontSize, maxWidth, minWidth } = levelMetrics(level);
  const text = title === '' ? PLACEHOLDER_TITLE : title;
  const titleWidth = Math.ceil((fontSize * weightSum(text) + HORIZONTAL_PADDING * 100) / 100);
  let width = Math.min(maxWidth, Math.max(minWidth, titleWidth));

  let metaLines = 0;
  let widestMeta = 0;
  for (const meta of [options?.note, options?.attachments]) {
    const trimmed = meta?.trim() ?? '';
    if (trimmed === '') continue;
    metaLines++;
    widestMeta = Math.max(widestMeta, metaWidth(trimmed));
  }
  if (widestMeta > 0) width = Math.min(maxWidth, Math.max(width, Math.ceil(widestMeta + HORIZONTAL_PADDING)));

  const lines = countLines(text, fontSize, width - HORIZONTAL_PADDING);
  return { width, height: titleBlockHeight(lines, fontSize) + META_LINE_HEIGHT * metaLines };
}
