// Find in the open sheet: the topics whose title (or, beyond library search, the plain text of
// whose note) contains the query, with library search's rule (the query trimmed, both sides
// lower-cased for the locale, a plain substring test, so that a Chinese word is found anywhere in a
// line), in the outline's order from the root.

import type { Node, Note, Sheet } from '../model';
import type { CommandRunContext } from './command-run-context';
import { pathToNode } from './outline-rows';
import { expandTopics } from './sheet-view-state';

/** The topics of `sheet` that match `query`, in pre-order; `noteText` gives a note's plain text. */
export function findInSheet(sheet: Sheet, query: string, noteText: (note: Note) => string): string[] {
  const needle = query.trim().toLocaleLowerCase();
  if (needle === '') return [];
  const byId = new Map<string, Node>();
  for (const node of sheet.nodes) byId.set(node.id, node);
  const found: string[] = [];
  const seen = new Set<string>();
  const stack = [sheet.rootNodeId];
  for (let id = stack.pop(); id !== undefined; id = stack.pop()) {
    const node = byId.get(id);
    if (!node || seen.has(id)) continue;
    seen.add(id);
    if (node.title.toLocaleLowerCase().includes(needle) || (node.note !== undefined && noteText(node.note).toLocaleLowerCase().includes(needle))) found.push(id);
    for (let i = node.children.length - 1; i >= 0; i--) stack.push(node.children[i]!);
  }
  return found;
}

/**
 * Shows a found topic: its collapsed ancestors are opened in the view state only (never in the
 * document), a branch focus that hides it is left, and it is selected and scrolled into view.
 */
export function revealFound(c: CommandRunContext, nodeId: string): void {
  const path = pathToNode(c.session.sheet, nodeId);
  if (path.length === 0) return;
  let state = expandTopics(c.state, path.slice(0, -1));
  if (state.focusRootId !== null && !path.includes(state.focusRootId)) state = { ...state, focusRootId: null };
  if (state !== c.state) c.setState(state);
  c.select([nodeId]);
}
