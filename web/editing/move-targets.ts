// The topics the "移动到…" picker offers for the selected branches: every topic outside them,
// with its title path from the root, narrowed by what the user types.

import type { Sheet } from '../model';
import { subtreeIds } from './outline-rows';
import { indexSheet } from './sheet-index';

/** One topic the selection can move under. */
export interface MoveTarget {
  id: string;
  title: string;
  /** Titles from the root down to the topic's parent. */
  path: string[];
}

/** Shown for a topic without a title. */
const UNTITLED = '无标题';

const shown = (title: string | undefined): string => (title === undefined || title.trim() === '' ? UNTITLED : title.trim());

/**
 * The topics in preorder, without the moving branches and their descendants, each matching every
 * space-separated word of `query` (case-insensitive) in its title or path; at most `limit`.
 */
export function moveTargets(sheet: Pick<Sheet, 'rootNodeId' | 'nodes'>, moving: readonly string[], query = '', limit = 200): MoveTarget[] {
  const { nodes } = indexSheet(sheet);
  const excluded = subtreeIds(sheet, moving.filter((id) => id !== sheet.rootNodeId));
  const words = query.toLowerCase().split(/\s+/u).filter((w) => w !== '');
  const out: MoveTarget[] = [];
  // Preorder with each topic's path carried along on the stack.
  const stack: { id: string; path: string[] }[] = [{ id: sheet.rootNodeId, path: [] }];
  while (stack.length > 0 && out.length < limit) {
    const { id, path } = stack.pop()!;
    const node = nodes.get(id);
    if (!node || excluded.has(id)) continue;
    const title = shown(node.title);
    const haystack = [...path, title].join(' ').toLowerCase();
    if (words.every((w) => haystack.includes(w))) out.push({ id, title, path });
    const below = [...path, title];
    for (let k = node.children.length - 1; k >= 0; k--) stack.push({ id: node.children[k]!, path: below });
  }
  return out;
}
