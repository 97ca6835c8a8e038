// Blends two "#RRGGBB" colours channel by channel.

const HEX6 = /^#[0-9a-fA-F]{6}/;

/** a·(1 − t) + b·t per channel, as "#" and six lower-case hex digits; a malformed input gives a back. */
export function mixColour(a: string, b: string, t: number): string {
  if (!HEX6.test(a) || !HEX6.test(b)) return a;
  let out = '#';
  for (let i = 1; i < 7; i += 2) {
    const x = parseInt(a.slice(i, i + 2), 16);
    const y = parseInt(b.slice(i, i + 2), 16);
    const v = Math.min(255, Math.max(0, Math.round(x * (1 - t) + y * t)));
    out += v.toString(16).padStart(2, '0');
  }
  return out;
}
