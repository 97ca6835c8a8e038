// A node's manual offset on the canvas (the `org.nodera.canvas` payload).

import { CANVAS_EXTENSION } from './extension-keys';
import { isPlainObject, ownValue } from './json-data';
import type { CanvasOffset, Extensions } from './types';

/** A topic's manual offset, or undefined when absent or malformed. */
export function readCanvasOffset(extensions: Extensions | undefined): CanvasOffset | undefined {
  const value = extensions ? ownValue(extensions, CANVAS_EXTENSION) : undefined;
  if (!isPlainObject(value)) return undefined;
  const x = ownValue(value, 'x');
  const y = ownValue(value, 'y');
  if (typeof x !== 'number' || typeof y !== 'number' || !Number.isFinite(x) || !Number.isFinite(y)) return undefined;
  return { x, y };
}
