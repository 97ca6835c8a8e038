// Boundaries and summaries of a sheet (the `org.nodera.groups` payload). Readers keep what has the
// right shape, drop the rest, and keep the first of two entries with the same id.

import { GROUPS_EXTENSION } from './extension-keys';
import { isPlainObject, ownValue } from './json-data';
import type { Boundary, BoundaryShape, Extensions, SheetGroups, Summary } from './types';

/** The form of a boundary or summary colour. */
export const GROUP_COLOR_PATTERN = /^#[0-9a-fA-F]{6}$/;
/** How a boundary may be drawn. */
export const BOUNDARY_SHAPES: readonly BoundaryShape[] = ['rounded', 'dashed', 'brackets'];

function nonEmpty(value: unknown): value is string {
  return typeof value === 'string' && value.length > 0;
}

function optionalColor(value: unknown): boolean {
  return value === undefined || (typeof value === 'string' && GROUP_COLOR_PATTERN.test(value));
}

/** A normalised copy of a boundary, or undefined when the value lacks the boundary shape. */
export function readBoundary(value: unknown): Boundary | undefined {
  if (!isPlainObject(value)) return undefined;
  const id = ownValue(value, 'id');
  const parentId = ownValue(value, 'parentId');
  const startNodeId = ownValue(value, 'startNodeId');
  const endNodeId = ownValue(value, 'endNodeId');
  const title = ownValue(value, 'title');
  const color = ownValue(value, 'color');
  const shape = ownValue(value, 'shape');
  if (!nonEmpty(id) || !(parentId === null || nonEmpty(parentId))) return undefined;
  if (!nonEmpty(startNodeId) || !nonEmpty(endNodeId)) return undefined;
  if (title !== undefined && typeof title !== 'string') return undefined;
  if (!optionalColor(color)) return undefined;
  if (shape !== undefined && !BOUNDARY_SHAPES.includes(shape as BoundaryShape)) return undefined;
  const boundary: Boundary = { id, parentId, startNodeId, endNodeId };
  if (typeof title === 'string' && title !== '') boundary.title = title;
  if (typeof color === 'string') boundary.color = color;
  if (shape !== undefined) boundary.shape = shape as BoundaryShape;
  return boundary;
}

/** A normalised copy of a summary, or undefined when the value lacks the summary shape. */
export function readSummary(value: unknown): Summary | undefined {
  if (!isPlainObject(value)) return undefined;
  const id = ownValue(value, 'id');
  const parentId = ownValue(value, 'parentId');
  const startNodeId = ownValue(value, 'startNodeId');
  const endNodeId = ownValue(value, 'endNodeId');
  const title = ownValue(value, 'title');
  const color = ownValue(value, 'color');
  if (!nonEmpty(id) || !nonEmpty(parentId) || !nonEmpty(startNodeId) || !nonEmpty(endNodeId)) return undefined;
  if (typeof title !== 'string' || !optionalColor(color)) return undefined;
  const summary: Summary = { id, parentId, startNodeId, endNodeId, title };
  if (typeof color === 'string') summary.color = color;
  return summary;
}

function readList<T extends { id: string }>(value: unknown, read: (item: unknown) => T | undefined): T[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const out: T[] = [];
  for (const item of value) {
    const group = read(item);
    if (!group || seen.has(group.id)) continue;
    seen.add(group.id);
    out.push(group);
  }
  return out;
}

/** The groups of a sheet, in drawing order; a malformed payload yields no groups. */
export function readGroups(extensions: Extensions | undefined): SheetGroups {
  const value = extensions ? ownValue(extensions, GROUPS_EXTENSION) : undefined;
  if (!isPlainObject(value)) return { boundaries: [], summaries: [] };
  return {
    boundaries: readList(ownValue(value, 'boundaries'), readBoundary),
    summaries: readList(ownValue(value, 'summaries'), readSummary),
  };
}
