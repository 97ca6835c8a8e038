// Find in the open sheet: the topics whose title (or, beyond library search, the plain text of
// whose note) contains the query, with library search's rule (the query trimmed, both sides
// lower-cased for the locale, a plain substring test, so that a Chinese word is found anywhere in a
// line), in the outline's order from the root.

import type { Node, Note, Sheet } from '../model';
import type { CommandRunContext } from './command-run-context';
import { pathToNode } from './outline-rows';
import { expandTopics } from './sheet-view-state';

/**
 * What typing a query scans, kept per sheet record (typing reads the same sheet again): the topics
 * in pre-order with their ids and lower-cased titles side by side, and their notes' lower-cased
 * text filled in the first time a query reaches them.
 */
interface FindIndex {
  nodes: readonly Node[];
  ids: readonly string[];
  titles: readonly string[];
  notes: (string | undefined)[];
}

const indexes = new WeakMap<Sheet, FindIndex>();
/** Lower-cased titles and note texts, kept per record: an edited topic is a new record, the others are lowered once. */
const lowered = new WeakMap<Node | Note, string>();

function lowerOnce(record: Node | Note, text: () => string): string {
  let value = lowered.get(record);
  if (value === undefined) {
    value = text().toLocaleLowerCase();
    lowered.set(record, value);
  }
  return value;
}

function findIndex(sheet: Sheet): FindIndex {
  const kept = indexes.get(sheet);
  if (kept) return kept;
  const byId = new Map<string, Node>();
  for (const node of sheet.nodes) byId.set(node.id, node);
  const nodes: Node[] = [];
  const ids: string[] = [];
  const titles: string[] = [];
  const seen = new Set<string>();
  const stack = [sheet.rootNodeId];
  for (let id = stack.pop(); id !== undefined; id = stack.pop()) {
    const node = byId.get(id);
    if (!node || seen.has(id)) continue;
    seen.add(id);
    nodes.push(node);
    ids.push(node.id);
    titles.push(lowerOnce(node, () => node.title));
    for (let i = node.children.length - 1; i >= 0; i--) stack.push(node.children[i]!);
  }
  const index: FindIndex = { nodes, ids, titles, notes: new Array<string | undefined>(nodes.length) };
  indexes.set(sheet, index);
  return index;
}

/** The topics of `sheet` that match `query`, in pre-order; `noteText` gives a note's plain text. */
export function findInSheet(sheet: Sheet, query: string, noteText: (note: Note) => string): string[] {
  const needle = query.trim().toLocaleLowerCase();
  if (needle === '') return [];
  const { nodes, ids, titles, notes } = findIndex(sheet);
  const found: string[] = [];
  for (let i = 0; i < titles.length; i++) {
    if (titles[i]!.includes(needle)) {
      found.push(ids[i]!);
      continue;
    }
    let text = notes[i];
    if (text === undefined) {
      const note = nodes[i]!.note;
      text = note === undefined ? '' : lowerOnce(note, () => noteText(note));
      notes[i] = text;
    }
    if (text !== '' && text.includes(needle)) found.push(ids[i]!);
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
