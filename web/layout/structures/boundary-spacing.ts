import type { Boundary } from '../../model/index';

/** What spacing reads of a boundary. */
export type SpacedBoundary = Pick<Boundary, 'startNodeId' | 'endNodeId' | 'title'>;

/** A boundary over a run of siblings, as sibling indices. */
export interface BoundarySpan {
  lo: number;
  hi: number;
  titled: boolean;
}

export type StackAxis = 'vertical' | 'horizontal';

/**
 * Room a stack of siblings reserves for the frames drawn round runs of them:
 * `before[i]` is the start space at sibling i, `after[i]` the end space at sibling i.
 */
export interface StackSpacing {
  before: Float64Array;
  after: Float64Array;
}

/** The boundaries of one parent whose start and end topics are both among its children. */
export function boundarySpans(
  boundaries: readonly SpacedBoundary[],
  childIds: readonly string[],
): BoundarySpan[] {
  const position = new Map<string, number>();
  childIds.forEach((id, i) => position.set(id, i));
  const spans: BoundarySpan[] = [];
  for (const b of boundaries) {
    const s = position.get(b.startNodeId);
    const e = position.get(b.endNodeId);
    if (s === undefined || e === undefined) continue;
    spans.push({ lo: Math.min(s, e), hi: Math.max(s, e), titled: (b.title ?? '').trim() !== '' });
  }
  return spans;
}

/** Start and end spaces for every sibling of a stack of `count`. */
export function boundaryGap(spans: readonly BoundarySpan[], count: number, axis: StackAxis): StackSpacing {
  const starts = new Int32Array(count);
  const titledStarts = new Int32Array(count);
  const ends = new Int32Array(count);
  for (const span of spans) {
    if (span.lo < 0 || span.hi >= count) continue;
    starts[span.lo]!++;
    if (span.titled) titledStarts[span.lo]!++;
    ends[span.hi]!++;
  }
  const before = new Float64Array(count);
  const after = new Float64Array(count);
  for (let i = 0; i < count; i++) {
    const k = starts[i]!;
    const m = ends[i]!;
    if (axis === 'horizontal') {
      before[i] = k === 0 ? 0 : 16 + (k - 1) * 8;
      after[i] = m === 0 ? 0 : 16 + (m - 1) * 8;
    } else {
      before[i] = k === 0 ? 0 : 14 + 22 * titledStarts[i]! + (k - 1) * 8;
      after[i] = m === 0 ? 0 : 14 + (m - 1) * 8;
    }
  }
  return { before, after };
}

/** Space between sibling a and the next sibling b of the same stack. */
export function spaceBetween(spacing: StackSpacing | null, a: number, b: number): number {
  return spacing === null ? 0 : spacing.after[a]! + spacing.before[b]!;
}

export function spaceBefore(spacing: StackSpacing | null, i: number): number {
  return spacing === null ? 0 : spacing.before[i]!;
}

export function spaceAfter(spacing: StackSpacing | null, i: number): number {
  return spacing === null ? 0 : spacing.after[i]!;
}
