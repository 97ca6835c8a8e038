// What the catalogue's commands do: the catalogue names one of these next to each command's
// keys. Every one reads the current state from the run context and changes it only through it.

import type { CanvasActions, CommandRun, CommandRunContext, EditorDialog, FileAction, MapDirection } from './command-run-context';
import type { EditResult, EditorSession } from './editor-session';
import { titleUndoGroup } from './editor-session';
import { applyEscape, escapeAction } from './escape-action';
import { deleteItem } from './map-item-runs';
import type { OutlineRow } from './outline-rows';
import { outlineRows } from './outline-rows';
import { requestFocusRoot, unfocusOneLevel } from './selection-rules';
import { expandTopics, primaryTopic, toggleCollapsed } from './sheet-view-state';

/** Mod+S: typing in progress goes into the document, then everything is saved while the status flashes. */
export const saveNow: CommandRun = (c) => c.saveNow();

/** Shows an edit's outcome: its message, the topics to expand, and the topic to select or edit. */
export function showResult(c: CommandRunContext, result: EditResult, edit = false): boolean {
  if (!result.ok) {
    c.say(result.message);
    return true;
  }
  if (result.expandIds?.length) c.setState(expandTopics(c.state, result.expandIds));
  c.say(result.message ?? null);
  if (result.focusNodeId) {
    if (edit) c.startEditing(result.focusNodeId);
    else c.select([result.focusNodeId]);
  }
  return true;
}

/** Enter on a topic: a new sibling after it, its title open for typing. */
export const createSibling: CommandRun = (c) => {
  const id = primaryTopic(c.state);
  if (!id) return false;
  c.commitEditing();
  return showResult(c, c.session.createSibling(id, '', c.state.focusRootId), true);
};

/** Enter while editing in the outline: commits the title and goes on with a new sibling. */
export const commitAndCreateSibling: CommandRun = (c) => {
  const editing = c.state.editingNodeId;
  if (!editing) return false;
  c.commitEditing();
  const result = c.session.createSibling(editing, '', c.state.focusRootId);
  if (!result.ok) {
    c.select([editing]);
    return showResult(c, result);
  }
  return showResult(c, result, true);
};

/** A new last child of the edited or primary topic, its title open for typing. */
export const createChild: CommandRun = (c) => {
  const parent = c.state.editingNodeId ?? primaryTopic(c.state);
  if (!parent) return false;
  c.commitEditing();
  return showResult(c, c.session.createChild(parent, ''), true);
};

/** A move of the edited or primary topic in the tree; typing into an edited title goes on. */
export function moveTopic(move: (session: EditorSession, id: string, focusRootId: string | null) => EditResult): CommandRun {
  return (c) => {
    const editing = c.state.editingNodeId;
    const target = editing ?? primaryTopic(c.state);
    if (!target) return false;
    const result = move(c.session, target, c.state.focusRootId);
    // The move closed the title's undo group; typing on opens a new one.
    if (editing) c.session.beginFieldUndoGroup(titleUndoGroup(editing));
    if (!result.ok) return showResult(c, result);
    if (result.expandIds?.length) showResult(c, { ...result, focusNodeId: undefined });
    if (!editing) c.select([target]);
    return true;
  };
}

/** Esc while editing: takes back a just-created untouched topic when that is safe, else commits. */
export const escapeEditing: CommandRun = (c) => {
  const nodeId = c.state.editingNodeId;
  if (!nodeId) return false;
  const session = c.session;
  const action = escapeAction({ mode: 'text', editingNodeId: nodeId, createSessions: session.createSessions });
  if (action.kind === 'cancelLocalCreate') {
    c.stopEditing();
    const outcome = applyEscape(session, action, nodeId, session.createSessions);
    session.replaceCreateSessions(outcome.sessions);
    if (outcome.outcome === 'refused') {
      c.say(outcome.message);
      session.settleCreated(nodeId);
    } else if (outcome.selectNodeId) c.select([outcome.selectNodeId]);
  } else {
    c.commitEditing();
  }
  c.focusView();
  return true;
};

/** Undo or redo one step of this window's history. */
export function historyStep(direction: 'undo' | 'redo'): CommandRun {
  return (c) => {
    c.commitEditing();
    const result = direction === 'undo' ? c.session.undo() : c.session.redo();
    if (!result.ok) return showResult(c, result);
    c.say(null);
    return true;
  };
}

/** Collapses or expands the primary topic. */
export const toggleCollapse: CommandRun = (c) => {
  const id = primaryTopic(c.state);
  if (!id) return false;
  c.setState(toggleCollapsed(c.state, c.session.sheet, id));
  return true;
};

function rows(c: CommandRunContext): OutlineRow[] {
  return outlineRows(c.session.sheet, c.state.focusRootId, c.state.collapsed);
}

/** Left in the outline: collapses an open topic, else moves to its parent row. */
export const collapseOrParent: CommandRun = (c) => {
  const id = primaryTopic(c.state);
  if (!id) return false;
  const node = c.session.kernel.getNode(c.session.sheetId, id);
  if (!node) return false;
  if (node.children.length > 0 && !c.state.collapsed.has(id)) {
    c.setState(toggleCollapsed(c.state, c.session.sheet, id));
    return true;
  }
  const row = rows(c).find((r) => r.id === id);
  if (row && row.depth > 0 && row.parentId) c.select([row.parentId]);
  return true;
};

/** Right in the outline: expands a collapsed topic, else moves to its first child. */
export const expandOrChild: CommandRun = (c) => {
  const id = primaryTopic(c.state);
  if (!id) return false;
  const node = c.session.kernel.getNode(c.session.sheetId, id);
  if (!node || node.children.length === 0) return true;
  if (c.state.collapsed.has(id)) c.setState(toggleCollapsed(c.state, c.session.sheet, id));
  else c.select([node.children[0]!]);
  return true;
};

/** Where an outline cursor key goes, from the primary row. */
export type CursorStep = 'first' | 'last' | 'previous' | 'next';

/**
 * Moves the outline's cursor one step; with `extend`, the selection instead reaches from its
 * anchor to the new row, the moving end last so that it is the primary topic.
 */
export function moveCursor(step: CursorStep, extend = false): CommandRun {
  return (c) => {
    const list = rows(c);
    if (list.length === 0) return false;
    const id = primaryTopic(c.state);
    const at = id === null ? -1 : list.findIndex((r) => r.id === id);
    const last = list.length - 1;
    const next = step === 'first' ? 0 : step === 'last' ? last : at < 0 ? 0 : step === 'previous' ? Math.max(0, at - 1) : Math.min(last, at + 1);
    const anchor = c.state.anchor;
    if (extend && anchor) {
      const from = list.findIndex((r) => r.id === anchor);
      if (from >= 0) {
        const [lo, hi] = from <= next ? [from, next] : [next, from];
        const ids = list.slice(lo, hi + 1).map((r) => r.id);
        if (from > next) ids.reverse();
        c.setState({ ...c.state, selection: ids });
        return true;
      }
    }
    c.select([list[next]!.id]);
    return true;
  };
}

/** An arrow key on the map: selects the nearest topic that way. */
export function navigate(direction: MapDirection): CommandRun {
  return (c) => {
    const next = c.canvas?.neighbour(direction, primaryTopic(c.state)) ?? null;
    if (next === null) return false;
    c.select([next]);
    return true;
  };
}

/** Copy or cut of the selected branches; the status line reports how it went. */
export function copyBranches(cut: boolean): CommandRun {
  return (c) => {
    const ids = c.state.selection;
    if (!cut) {
      void c.clipboard.copy(c.session, ids).then((r) => c.say(r.message));
      return true;
    }
    void c.clipboard.cut(c.session, ids).then((r) => {
      c.say(r.message);
      if (r.ok && r.selectIds?.length) c.select(r.selectIds);
    });
    return true;
  };
}

/** Paste under the primary topic, from the clipboard or from the copy kept across restarts. */
export function pasteBranches(from: 'clipboard' | 'recovery'): CommandRun {
  return (c) => {
    const id = primaryTopic(c.state);
    if (!id) return false;
    const pasting = from === 'clipboard' ? c.clipboard.paste(c.session, id) : c.clipboard.pasteRecovery(c.session, id);
    void pasting.then((r) => {
      c.say(r.message);
      if (r.ok && r.selectIds?.length) {
        c.setState(expandTopics(c.state, [id]));
        c.select(r.selectIds);
      }
    });
    return true;
  };
}

/** Opens a dialog of the editor, ending title editing first. */
export function openDialog(dialog: EditorDialog): CommandRun {
  return (c) => {
    c.commitEditing();
    c.openDialog(dialog);
    return true;
  };
}

function onPrimary(run: (c: CommandRunContext, id: string) => boolean): CommandRun {
  return (c) => {
    const id = primaryTopic(c.state);
    return id !== null && run(c, id);
  };
}

/** A canvas action; it does nothing while the outline is shown. */
export function onCanvas(act: (canvas: CanvasActions) => void): CommandRun {
  return (c) => {
    if (c.canvas) act(c.canvas);
    return true;
  };
}

/** The standard preset's Tab: focus leaves the editor, forwards or backwards. */
export function leaveEditor(backwards: boolean): CommandRun {
  return (c) => {
    c.commitEditing();
    c.focusOut(backwards);
    return true;
  };
}

/** Back to the library: title editing ends first, so that the typed title is kept (and names an unnamed document). */
export const goHome: CommandRun = (c) => {
  c.commitEditing();
  c.goHome();
  return true;
};

/** A copy of the primary topic's branch after it, selected. */
export const duplicate: CommandRun = onPrimary((c, id) => showResult(c, c.session.duplicate(id)));

/** Opens the title editor on the primary topic, or on the selected relation's label or group's title. */
export const editTitle: CommandRun = (c) => {
  const item = c.state.item;
  if (item) {
    c.startItemEditing(item);
    return true;
  }
  const id = primaryTopic(c.state);
  if (id === null) return false;
  c.startEditing(id);
  return true;
};

/** Links the primary topic with the other selected ones, or arms it as a relation's source. */
export const link: CommandRun = onPrimary((c, id) => showResult(c, c.session.link(id, c.state.selection.slice(0, -1))));

/** Enter while editing in the map: commits the title and goes back to the selected topic. */
export const commitTitle: CommandRun = (c) => {
  if (!c.state.editingNodeId) return false;
  c.commitEditing();
  c.focusView();
  return true;
};

/** Esc on a topic or item: drops an armed relation source, else goes back to the topic a relation was reached from, else leaves node navigation. */
export const exitNavigation: CommandRun = (c) => {
  const via = c.state.item?.via;
  if (c.session.disarmLink()) c.say(null);
  // A relation reached from a topic by keyboard goes back to that topic.
  else if (via !== undefined && c.session.sheet.nodes.some((n) => n.id === via)) c.select([via]);
  else c.focusOut(false);
  return true;
};

/** Deletes the selected branches (the selection goes to the nearest survivor), or the selected relation or group. */
export const deleteSelection: CommandRun = (c) => {
  if (c.state.item) return deleteItem(c, c.state.item);
  return c.state.selection.length > 0 && showResult(c, c.session.deleteNodes(c.state.selection));
};

/** Narrows both views to the primary topic's branch. */
export const focusBranch: CommandRun = (c) => {
  c.setState({ ...c.state, focusRootId: requestFocusRoot(c.session.sheet, c.state.focusRootId, primaryTopic(c.state)) });
  return true;
};

/** Widens the focused branch by one level. */
export const unfocusBranch: CommandRun = (c) => {
  c.setState({ ...c.state, focusRootId: unfocusOneLevel(c.session.sheet, c.state.focusRootId) });
  return true;
};

/** Switches between the map and the outline, ending title editing first. */
/** Starts a file action of the window: importing a file or exporting the map with its attachments. */
export function fileAction(action: FileAction): CommandRun {
  return (c) => {
    c.fileAction(action);
    return true;
  };
}

export const switchView: CommandRun = (c) => {
  c.commitEditing();
  c.switchView();
  return true;
};
