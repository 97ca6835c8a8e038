// Pushing moved subtrees apart the plain way: every round scans the whole list of candidate
// pairs. Quadratic, kept as the reference the indexed resolution is checked against.

import { type OffsetOverlapInput, type OffsetOverlapResult, OverlapModel, type Push } from '../layout/index';

/** Resolves offset overlaps by scanning every candidate pair each round; the tests' reference. */
export function resolveOffsetOverlapsReference(input: OffsetOverlapInput): OffsetOverlapResult {
  const model = new OverlapModel(input);
  if (model.anchorList.length === 0) return { rects: model.result(), resolved: true };

  const anchored: number[] = [];
  for (let topic = 0; topic < model.n; topic++) if (model.anchor[topic]! >= 0) anchored.push(topic);
  const all = Array.from({ length: model.n }, (_, topic) => topic);
  const pairs: [number, number][] = [];
  const listed = new Set<number>();
  for (let a = 0; a < model.n; a++) {
    const partners = model.anchor[a]! < 0 ? anchored : model.manyAnchors ? all : anchored.filter((b) => model.anchor[b] !== model.anchor[a]);
    for (const b of partners) {
      const key = Math.min(a, b) * model.n + Math.max(a, b);
      if (a === b || listed.has(key)) continue;
      listed.add(key);
      pairs.push([a, b]);
    }
  }
  const firstClose = (): [number, number, number] | null => {
    for (const [p, q] of pairs) {
      const move = model.mover(p, q);
      if (move && model.close(p, q)) return move;
    }
    return null;
  };
  const state = (): string => anchored.map((topic) => `${model.dx[topic]},${model.dy[topic]}`).join(';');

  const rounds = Math.min(128, Math.max(32, 12 * model.anchorList.length));
  const previous = new Map<number, Push>();
  const pushes = new Map<number, number>();
  const states = new Set<string>([state()]);
  let resolved = false;
  for (let round = 0; round < rounds; round++) {
    const move = firstClose();
    if (!move) {
      resolved = true;
      break;
    }
    const [a, topic, other] = move;
    const push = model.push(topic, other, previous.get(a));
    model.move(a, push.x, push.y);
    previous.set(a, push);
    pushes.set(a, (pushes.get(a) ?? 0) + 1);
    const key = state();
    if (states.has(key) || pushes.get(a)! >= 16) break;
    states.add(key);
  }
  for (let round = 0; !resolved; round++) {
    const move = firstClose();
    if (!move) {
      resolved = true;
      break;
    }
    if (round >= 2 * model.n) break;
    const a = move[0];
    const push = model.clearingShift(a, (_x0, _y0, _x1, _y1, visit) => all.forEach(visit));
    model.move(a, push.x, push.y);
  }
  return { rects: model.result(), resolved };
}
