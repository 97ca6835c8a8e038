// Which rows of a long list are drawn: those in the scrolled viewport and a few either side, so
// that thousands of rows cost no more to draw than a screenful.

/** The first and one-past-last index of the rows to draw. */
export interface RowWindow {
  start: number;
  end: number;
}

/** Rows drawn beyond each edge of the viewport. */
export const OVERSCAN_ROWS = 6;

/** The rows to draw for a list of `count` lines of `lineHeight` pixels, `perLine` items a line. */
export function visibleWindow(scrollTop: number, viewportHeight: number, lineHeight: number, count: number, perLine = 1): RowWindow {
  const lines = Math.ceil(count / perLine);
  const firstLine = Math.max(0, Math.floor(scrollTop / lineHeight) - OVERSCAN_ROWS);
  const lastLine = Math.min(lines, Math.ceil((scrollTop + Math.max(viewportHeight, lineHeight)) / lineHeight) + OVERSCAN_ROWS);
  return { start: Math.min(count, firstLine * perLine), end: Math.min(count, lastLine * perLine) };
}
