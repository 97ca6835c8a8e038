// Pushing moved subtrees apart the plain way: every round scans the whole list of candidate
// pairs. Quadratic, kept as the reference the indexed resolution is checked against.

import { type OffsetOverlapInput, type OffsetOverlapResult, OverlapModel, type Push } from '../layout/index';

export function resolveOffsetOverlapsReference(input: OffsetOverlapInput): OffsetOverlapResult {
  const m = new OverlapModel(input);
  if (m.anchorList.length === 0) return { rects: m.result(), resolved: true };

  const anchored: number[] = [];
  for (let t = 0; t < m.n; t++) if (m.anchor[t]! >= 0) anchored.push(t);
  const all = Array.from({ length: m.n }, (_, t) => t);
  const pairs: [number, number][] = [];
  const listed = new Set<number>();
  for (let a = 0; a < m.n; a++) {
    const partners = m.anchor[a]! < 0 ? anchored : m.manyAnchors ? all : anchored.filter((b) => m.anchor[b] !== m.anchor[a]);
    for (const b of partners) {
      const key = Math.min(a, b) * m.n + Math.max(a, b);
      if (a === b || listed.has(key)) continue;
      listed.add(key);
      pairs.push([a, b]);
    }
  }
  const firstClose = (): [number, number, number] | null => {
    for (const [p, q] of pairs) {
      const mv = m.mover(p, q);
      if (mv && m.close(p, q)) return mv;
    }
    return null;
  };
  const state = (): string => anchored.map((t) => `${m.dx[t]},${m.dy[t]}`).join(';');

  const rounds = Math.min(128, Math.max(32, 12 * m.anchorList.length));
  const previous = new Map<number, Push>();
  const pushes = new Map<number, number>();
  const states = new Set<string>([state()]);
  let resolved = false;
  for (let round = 0; round < rounds; round++) {
    const mv = firstClose();
    if (!mv) {
      resolved = true;
      break;
    }
    const [a, topic, other] = mv;
    const v = m.push(topic, other, previous.get(a));
    m.move(a, v.x, v.y);
    previous.set(a, v);
    pushes.set(a, (pushes.get(a) ?? 0) + 1);
    const s = state();
    if (states.has(s) || pushes.get(a)! >= 16) break;
    states.add(s);
  }
  for (let round = 0; !resolved; round++) {
    const mv = firstClose();
    if (!mv) {
      resolved = true;
      break;
    }
    if (round >= 2 * m.n) break;
    const a = mv[0];
    const v = m.clearingShift(a, (_x0, _y0, _x1, _y1, visit) => all.forEach(visit));
    m.move(a, v.x, v.y);
  }
  return { rects: m.result(), resolved };
}
