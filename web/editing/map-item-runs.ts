// What the commands on boundaries, summaries and relations do: adding a group over the selected
// topics, removing one, reversing or straightening a relation, stepping by keyboard through the
// relations of a topic, and the item-aware forms of delete and edit, which act on a selected
// relation, boundary or summary the way they act on topics.

import { readGroups, type Relation, type Sheet } from '../model';
import type { CommandRun, CommandRunContext } from './command-run-context';
import { groupRange, groupsHolding } from './group-range';
import { primaryTopic, type MapItem } from './sheet-view-state';

function say(c: CommandRunContext, result: { ok: boolean; message?: string }, done: string | null = null): boolean {
  c.say(result.ok ? done : result.message);
  return true;
}

/** A boundary or a summary over the selected topics, selected once made. */
export function addGroup(kind: 'boundary' | 'summary'): CommandRun {
  return (c) => {
    const range = groupRange(c.session.sheet, c.state.selection, kind);
    if (!range.ok) {
      c.say(range.message);
      return true;
    }
    c.commitEditing();
    const before = readGroups(c.session.sheet.extensions);
    const known = new Set((kind === 'boundary' ? before.boundaries : before.summaries).map((g) => g.id));
    const { parentId } = range.range;
    const result =
      kind === 'boundary'
        ? c.session.createBoundary(range.range)
        : c.session.createSummary({ ...range.range, parentId: parentId!, title: '' });
    if (!result.ok) return say(c, result);
    const after = readGroups(c.session.sheet.extensions);
    const made = (kind === 'boundary' ? after.boundaries : after.summaries).find((g) => !known.has(g.id));
    c.say(null);
    if (made) c.selectItem({ kind, id: made.id });
    return true;
  };
}

/** Removes the selected boundary or summary, or those whose range holds the primary topic (one undo step). */
export function removeGroup(kind: 'boundary' | 'summary'): CommandRun {
  return (c) => {
    const item = c.state.item;
    let ids: string[];
    if (item) {
      if (item.kind !== kind) return false;
      ids = [item.id];
    } else {
      const id = primaryTopic(c.state);
      if (!id) return false;
      ids = groupsHolding(c.session.sheet, readGroups(c.session.sheet.extensions), kind, id).map((g) => g.id);
    }
    if (ids.length === 0) {
      c.say(kind === 'boundary' ? '所选节点没有外框' : '所选节点没有概要');
      return true;
    }
    const sheetId = c.session.sheetId;
    const result = c.session.applyBatch(
      ids.map((id) => (kind === 'boundary' ? { type: 'boundary.delete', sheetId, boundaryId: id } : { type: 'summary.delete', sheetId, summaryId: id })),
    );
    if (result.ok && item) c.selectItem(null);
    return say(c, result);
  };
}

function selectedRelation(c: CommandRunContext): string | null {
  const item = c.state.item;
  return item?.kind === 'relation' ? item.id : null;
}

/** The selected relation drawn the other way, kept selected under its new id (and reached from the same topic). */
export const reverseRelation: CommandRun = (c) => {
  const id = selectedRelation(c);
  if (!id) return false;
  const via = c.state.item?.via;
  const before = new Set((c.session.sheet.relations ?? []).map((r) => r.id));
  const result = c.session.reverseRelation(id);
  if (!result.ok) return say(c, result);
  const made = (c.session.sheet.relations ?? []).find((r) => !before.has(r.id));
  if (made) c.selectItem(via === undefined ? { kind: 'relation', id: made.id } : { kind: 'relation', id: made.id, via });
  return say(c, result);
};

/** The relations that start or end at a topic, in the sheet's order. */
function relationsAt(sheet: Sheet, topicId: string): Relation[] {
  return (sheet.relations ?? []).filter((r) => r.from === topicId || r.to === topicId);
}

/** Selects a relation reached from a topic and brings its far end into view, where the line leads. */
function selectRelationFrom(c: CommandRunContext, relation: Relation, via: string): void {
  c.selectItem({ kind: 'relation', id: relation.id, via });
  c.canvas?.revealTopic(relation.from === via ? relation.to : relation.from);
}

/** Selects the primary topic's first relation; Tab and Shift+Tab then step through that topic's relations. */
export const selectFirstRelation: CommandRun = (c) => {
  const id = primaryTopic(c.state);
  if (!id) return false;
  const first = relationsAt(c.session.sheet, id)[0];
  if (!first) {
    c.say('所选节点没有关系线');
    return true;
  }
  c.say(null);
  selectRelationFrom(c, first, id);
  return true;
};

/**
 * From the selected relation to the next (1) or previous (-1) relation of the topic it was reached
 * from, round the ends; a relation selected by mouse steps through those of its start topic.
 */
export function stepRelation(step: 1 | -1): CommandRun {
  return (c) => {
    const item = c.state.item;
    if (item?.kind !== 'relation') return false;
    const current = (c.session.sheet.relations ?? []).find((r) => r.id === item.id);
    if (!current) return false;
    const via = item.via !== undefined && (current.from === item.via || current.to === item.via) ? item.via : current.from;
    const ring = relationsAt(c.session.sheet, via);
    const at = ring.findIndex((r) => r.id === current.id);
    selectRelationFrom(c, ring[(at + step + ring.length) % ring.length]!, via);
    return true;
  };
}

/** Drops the selected relation's stored curve, so that it is routed again. */
export const resetRelationCurve: CommandRun = (c) => {
  const id = selectedRelation(c);
  return id !== null && say(c, c.session.setRelationCurve(id, null));
};

/** Removes a selected relation, boundary or summary; answers false when none is selected. */
export function deleteItem(c: CommandRunContext, item: MapItem): boolean {
  const session = c.session;
  const result =
    item.kind === 'relation' ? session.deleteRelation(item.id) : item.kind === 'boundary' ? session.deleteBoundary(item.id) : session.deleteSummary(item.id);
  if (result.ok) c.selectItem(null);
  return say(c, result);
}
