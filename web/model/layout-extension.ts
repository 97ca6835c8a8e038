// Map structures and their directions, and how a sheet's effective structure is found.

import { LAYOUT_EXTENSION } from './extension-keys';
import { isPlainObject, ownValue } from './json-data';
import type { BasicDirection, Extensions, LayoutDirection, LayoutSpec, LayoutStructure, SheetLayout } from './types';

/** A map structure and the directions it can grow in. */
export interface StructureDescription {
  structure: LayoutStructure;
  /** Valid directions; the first one is the default. */
  directions: readonly LayoutDirection[];
}

/** Every map structure with its directions, in menu order. */
export const LAYOUT_STRUCTURES: readonly StructureDescription[] = Object.freeze([
  { structure: 'mindmap', directions: ['both'] },
  { structure: 'logic', directions: ['right', 'left'] },
  { structure: 'brace', directions: ['right', 'left'] },
  { structure: 'orgchart', directions: ['down', 'up'] },
  { structure: 'tree', directions: ['right', 'left', 'both'] },
  { structure: 'timeline', directions: ['right', 'down'] },
  { structure: 'fishbone', directions: ['right', 'left'] },
  { structure: 'treetable', directions: ['right', 'down'] },
] satisfies StructureDescription[]);

const byStructure: ReadonlyMap<string, StructureDescription> = new Map(
  LAYOUT_STRUCTURES.map((row) => [row.structure, row]),
);

/** The description of a structure; an unknown name gets the logic chart's. */
export function describeStructure(structure: string): StructureDescription {
  return byStructure.get(structure) ?? byStructure.get('logic')!;
}

/** Whether the value names a map structure. */
export function isLayoutStructure(value: unknown): value is LayoutStructure {
  return typeof value === 'string' && byStructure.has(value);
}

/** Whether the value is a structure with one of its own directions. */
export function isValidLayoutSpec(value: unknown): value is LayoutSpec {
  if (!isPlainObject(value)) return false;
  const structure = ownValue(value, 'structure');
  const direction = ownValue(value, 'direction');
  if (typeof structure !== 'string' || typeof direction !== 'string') return false;
  const row = byStructure.get(structure);
  return row !== undefined && row.directions.includes(direction as LayoutDirection);
}

/** The `org.nodera.layout` payload of a sheet or node, or undefined when absent or malformed. */
export function readLayoutSpec(extensions: Extensions | undefined): LayoutSpec | undefined {
  if (!extensions) return undefined;
  const value = ownValue(extensions, LAYOUT_EXTENSION);
  if (!isValidLayoutSpec(value)) return undefined;
  return { structure: value.structure, direction: value.direction };
}

const DIRECTION_TO_SPEC: Readonly<Record<BasicDirection, LayoutSpec>> = {
  both: { structure: 'mindmap', direction: 'both' },
  down: { structure: 'orgchart', direction: 'down' },
  left: { structure: 'logic', direction: 'left' },
  right: { structure: 'logic', direction: 'right' },
};

/** The structure a sheet is drawn with: its layout extension when valid, else its basic layout. */
export function effectiveSheetLayout(sheet: { layout: SheetLayout; extensions?: Extensions }): LayoutSpec {
  const spec = readLayoutSpec(sheet.extensions);
  if (spec) return spec;
  const derived = (DIRECTION_TO_SPEC as Record<string, LayoutSpec | undefined>)[sheet.layout.direction];
  return { ...(derived ?? DIRECTION_TO_SPEC.right) };
}

/** The basic direction written beside a structure so that readers without the extension cope. */
export function basicDirectionOf(direction: string): BasicDirection {
  switch (direction) {
    case 'up':
    case 'down':
      return 'down';
    case 'left':
    case 'both':
      return direction;
    default:
      return 'right';
  }
}
