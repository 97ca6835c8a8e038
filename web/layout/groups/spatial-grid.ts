// A uniform grid of cells over boxes, for finding the boxes near a box without looking at all.
// Boxes that never move sit in a dense table of cells built once; the few that move sit in a
// sparse table that follows them.

const SPAN = 1 << 24;

/** A uniform grid over boxes, for finding the boxes near a box. */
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

  /** Dense table of the fixed entries: cells (cx − fx0, cy − fy0) in rows of `fw`, as start offsets into `fixedIds`. */
  private readonly fx0: number;
  private readonly fy0: number;
  private readonly fw: number;
  private readonly fh: number;
  private readonly fixedStart: Int32Array;
  private readonly fixedIds: Int32Array;

  /**
   * Entries are numbered 0 .. capacity − 1. `fixed` lists the entries that never move, with
   * their boxes as x0, y0, x1, y1 in `boxes` (four numbers per entry number).
   */
  constructor(
    private readonly cellSize: number,
    capacity: number,
    fixed: readonly number[] = [],
    boxes: Float64Array = new Float64Array(0),
  ) {
    this.seen = new Int32Array(capacity);
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (const id of fixed) {
      x0 = Math.min(x0, this.cell(boxes[4 * id]!));
      y0 = Math.min(y0, this.cell(boxes[4 * id + 1]!));
      x1 = Math.max(x1, this.cell(boxes[4 * id + 2]!));
      y1 = Math.max(y1, this.cell(boxes[4 * id + 3]!));
    }
    const empty = fixed.length === 0;
    this.fx0 = empty ? 0 : x0;
    this.fy0 = empty ? 0 : y0;
    this.fw = empty ? 0 : x1 - x0 + 1;
    this.fh = empty ? 0 : y1 - y0 + 1;
    const cells = this.fw * this.fh;
    this.fixedStart = new Int32Array(cells + 1);
    const span = (id: number): [number, number, number, number] => [
      this.cell(boxes[4 * id]!) - this.fx0,
      this.cell(boxes[4 * id + 1]!) - this.fy0,
      this.cell(boxes[4 * id + 2]!) - this.fx0,
      this.cell(boxes[4 * id + 3]!) - this.fy0,
    ];
    for (const id of fixed) {
      const [a, b, c, d] = span(id);
      for (let cy = b; cy <= d; cy++) for (let cx = a; cx <= c; cx++) this.fixedStart[cy * this.fw + cx + 1]!++;
    }
    for (let k = 0; k < cells; k++) this.fixedStart[k + 1] = this.fixedStart[k + 1]! + this.fixedStart[k]!;
    this.fixedIds = new Int32Array(this.fixedStart[cells]!);
    const fill = this.fixedStart.slice(0, cells);
    for (const id of fixed) {
      const [a, b, c, d] = span(id);
      for (let cy = b; cy <= d; cy++) for (let cx = a; cx <= c; cx++) this.fixedIds[fill[cy * this.fw + cx]!++] = id;
    }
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
    if (this.fw > 0) {
      const a = Math.max(0, this.cell(x0) - this.fx0);
      const b = Math.max(0, this.cell(y0) - this.fy0);
      const c = Math.min(this.fw - 1, this.cell(x1) - this.fx0);
      const d = Math.min(this.fh - 1, this.cell(y1) - this.fy0);
      for (let cy = b; cy <= d; cy++) {
        for (let cx = a; cx <= c; cx++) {
          const k = cy * this.fw + cx;
          for (let i = this.fixedStart[k]!; i < this.fixedStart[k + 1]!; i++) {
            const id = this.fixedIds[i]!;
            if (this.seen[id] === stamp) continue;
            this.seen[id] = stamp;
            visit(id);
          }
        }
      }
    }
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
