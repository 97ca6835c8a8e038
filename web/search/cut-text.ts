// Cutting a text for a search answer: a text longer than n UTF-16 units becomes its first n − 1
// units and "…". The cut never splits a surrogate pair: a character outside the basic plane (a
// rare CJK character, an emoji) that would be halved is left out whole.

/** The text cut to at most `limit` UTF-16 units, ending in "…" when it was cut. */
export function cutText(text: string, limit: number): string {
  if (text.length <= limit) return text;
  let end = Math.max(0, limit - 1);
  const last = text.charCodeAt(end - 1);
  if (end > 0 && last >= 0xd800 && last <= 0xdbff) end -= 1;
  return `${text.slice(0, end)}…`;
}
