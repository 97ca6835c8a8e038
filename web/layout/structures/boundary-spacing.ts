import type { Boundary } from '../../model/index';

/** What spacing reads of a boundary. */
export type SpacedBoundary = Pick<Boundary, 'startNodeId' | 'endNodeId' | 'title'>;

/** A boundary over a run of siblings, as sibling indices. */
export interface BoundarySpan {
  lo: number;
  hi: number;
  titled: boolean;
}

/** The axis a stack of siblings runs along. */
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
  for (const boundary of boundaries) {
    const start = position.get(boundary.startNodeId);
    const end = position.get(boundary.endNodeId);
    if (start === undefined || end === undefined) continue;
    spans.push({ lo: Math.min(start, end), hi: Math.max(start, end), titled: (boundary.title ?? '').trim() !== '' });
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
    const starting = starts[i]!;
    const ending = ends[i]!;
    if (axis === 'horizontal') {
      before[i] = starting === 0 ? 0 : 16 + (starting - 1) * 8;
      after[i] = ending === 0 ? 0 : 16 + (ending - 1) * 8;
    } else {
      before[i] = starting === 0 ? 0 : 14 + 22 * titledStarts[i]! + (starting - 1) * 8;
      after[i] = ending === 0 ? 0 : 14 + (ending - 1) * 8;
    }
  }
  return { before, after };
}

/** Space between sibling a and the next sibling b of the same stack. */
export function spaceBetween(spacing: StackSpacing | null, a: number, b: number): number {
  return spacing === null ? 0 : spacing.after[a]! + spacing.before[b]!;
}

/** Start space at sibling i (0 without frames). */
export function spaceBefore(spacing: StackSpacing | null, i: number): number {
  return spacing === null ? 0 : spacing.before[i]!;
}

/** End space at sibling i (0 without frames). */
export function spaceAfter(spacing: StackSpacing | null, i: number): number {
  return spacing === null ? 0 : spacing.after[i]!;
}
