// A uniform grid of cells over boxes, for finding the boxes near a box without looking at all.

const SPAN = 1 << 24;

export class SpatialGrid {
  private readonly cells = new Map<number, number[]>();
  /** Cell range of each entry: x0, y0, x1, y1. */
  private readonly ranges = new Map<number, [number, number, number, number]>();
  private readonly seen: Int32Array;
  private stamp = 0;
  private minCx = Infinity;
  private minCy = Infinity;
  private maxCx = -Infinity;
  private maxCy = -Infinity;

  /** Entries are numbered 0 .. capacity − 1. */
  constructor(
    private readonly cellSize: number,
    capacity: number,
  ) {
    this.seen = new Int32Array(capacity);
  }

  private cell(v: number): number {
    return Math.max(-SPAN + 1, Math.min(SPAN - 1, Math.floor(v / this.cellSize)));
  }

  private key(cx: number, cy: number): number {
    return (cx + SPAN) * 2 * SPAN + (cy + SPAN);
  }

  insert(id: number, x0: number, y0: number, x1: number, y1: number): void {
    const r: [number, number, number, number] = [this.cell(x0), this.cell(y0), this.cell(x1), this.cell(y1)];
    this.ranges.set(id, r);
    this.minCx = Math.min(this.minCx, r[0]);
    this.minCy = Math.min(this.minCy, r[1]);
    this.maxCx = Math.max(this.maxCx, r[2]);
    this.maxCy = Math.max(this.maxCy, r[3]);
    for (let cx = r[0]; cx <= r[2]; cx++) {
      for (let cy = r[1]; cy <= r[3]; cy++) {
        const k = this.key(cx, cy);
        const list = this.cells.get(k);
        if (list) list.push(id);
        else this.cells.set(k, [id]);
      }
    }
  }

  remove(id: number): void {
    const r = this.ranges.get(id);
    if (!r) return;
    this.ranges.delete(id);
    for (let cx = r[0]; cx <= r[2]; cx++) {
      for (let cy = r[1]; cy <= r[3]; cy++) {
        const list = this.cells.get(this.key(cx, cy))!;
        const i = list.indexOf(id);
        list[i] = list[list.length - 1]!;
        list.pop();
      }
    }
  }

  move(id: number, x0: number, y0: number, x1: number, y1: number): void {
    const r = this.ranges.get(id);
    if (r && r[0] === this.cell(x0) && r[1] === this.cell(y0) && r[2] === this.cell(x1) && r[3] === this.cell(y1)) return;
    this.remove(id);
    this.insert(id, x0, y0, x1, y1);
  }

  /** Calls `visit` once with every entry in a cell the box touches (a superset of those it overlaps). */
  query(x0: number, y0: number, x1: number, y1: number, visit: (id: number) => void): void {
    if (this.stamp >= 0x7fff0000) {
      this.seen.fill(0);
      this.stamp = 0;
    }
    const stamp = ++this.stamp;
    const cx0 = Math.max(this.minCx, this.cell(x0));
    const cy0 = Math.max(this.minCy, this.cell(y0));
    const cx1 = Math.min(this.maxCx, this.cell(x1));
    const cy1 = Math.min(this.maxCy, this.cell(y1));
    for (let cx = cx0; cx <= cx1; cx++) {
      for (let cy = cy0; cy <= cy1; cy++) {
        const list = this.cells.get(this.key(cx, cy));
        if (!list) continue;
        for (const id of list) {
          if (this.seen[id] === stamp) continue;
          this.seen[id] = stamp;
          visit(id);
        }
      }
    }
  }
}
