// The document title made from the root topic's title while the document is still unnamed.

/** At most this many characters of the root title name the document. */
export const AUTO_TITLE_LENGTH = 80;

/**
 * White-space runs collapsed, ends trimmed, at most 80 characters. The cut counts code points, so
 * that a character outside the basic plane is never split into a lone surrogate.
 */
export function autoDocumentTitle(rootTitle: string): string {
  const collapsed = rootTitle.replace(/\s+/g, ' ').trim();
  const points = Array.from(collapsed);
  return points.length <= AUTO_TITLE_LENGTH ? collapsed : points.slice(0, AUTO_TITLE_LENGTH).join('').trimEnd();
}
