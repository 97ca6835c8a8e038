// Find in the open sheet: the topics whose title (or, beyond library search, the plain text of
// whose note) contains the query, with library search's rule (the query trimmed, both sides
// lower-cased for the locale, a plain substring test, so that a Chinese word is found anywhere in a
// line), in the outline's order from the root.

import type { Node, Note, Sheet } from '../model';
import type { CommandRunContext } from './command-run-context';
import { pathToNode } from './outline-rows';
import { expandTopics } from './sheet-view-state';

/** The topics of a sheet in pre-order, kept per sheet record: typing a query reads the same sheet again. */
const preorders = new WeakMap<Sheet, readonly Node[]>();
/** Lower-cased titles and note texts, kept per record: an edited topic is a new record. */
const lowered = new WeakMap<Node | Note, string>();

function preorder(sheet: Sheet): readonly Node[] {
  let list = preorders.get(sheet);
  if (list) return list;
  const byId = new Map<string, Node>();
  for (const node of sheet.nodes) byId.set(node.id, node);
  const out: Node[] = [];
  const seen = new Set<string>();
  const stack = [sheet.rootNodeId];
  for (let id = stack.pop(); id !== undefined; id = stack.pop()) {
    const node = byId.get(id);
    if (!node || seen.has(id)) continue;
    seen.add(id);
    out.push(node);
    for (let i = node.children.length - 1; i >= 0; i--) stack.push(node.children[i]!);
  }
  list = out;
  preorders.set(sheet, list);
  return list;
}

/** The topics of `sheet` that match `query`, in pre-order; `noteText` gives a note's plain text. */
export function findInSheet(sheet: Sheet, query: string, noteText: (note: Note) => string): string[] {
  const needle = query.trim().toLocaleLowerCase();
  if (needle === '') return [];
  const found: string[] = [];
  for (const node of preorder(sheet)) {
    let title = lowered.get(node);
    if (title === undefined) {
      title = node.title.toLocaleLowerCase();
      lowered.set(node, title);
    }
    if (title.includes(needle)) {
      found.push(node.id);
      continue;
    }
    const note = node.note;
    if (note === undefined) continue;
    let text = lowered.get(note);
    if (text === undefined) {
      text = noteText(note).toLocaleLowerCase();
      lowered.set(note, text);
    }
    if (text.includes(needle)) found.push(node.id);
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
