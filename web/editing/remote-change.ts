// How a change made in another window or by a collaborator affects this editor. It never takes
// focus, never moves the viewport and never blocks typing.

import type { Sheet } from '../model';
import { subtreeIds } from './outline-rows';
import { fallbackSelection, focusRootAfterRemoval } from './selection-rules';

/** A change made in another window or by a collaborator. */
export interface RemoteChange {
  kind: 'updated' | 'inserted' | string;
  nodeIds: readonly string[];
}

/** The editor state a remote change is weighed against. */
export interface RemoteEditorState {
  /** The sheet as it was before the removal, so that removed topics can still be placed. */
  sheet: Pick<Sheet, 'rootNodeId' | 'nodes'>;
  selectedNodeId: string | null;
  editingNodeId: string | null;
  unsubmittedTitle: string;
  focusRootId: string | null;
}

/** An unsubmitted title kept when its topic was removed remotely. */
export interface RemoteDraft {
  nodeId: string;
  text: string;
  message: string;
  openLabel: string;
}

/** What a remote change does to this editor; it never steals focus or the viewport. */
export interface RemoteChangeEffect {
  stealFocus: false;
  stealViewport: false;
  blockInput: false;
  endEditing: boolean;
  selectNodeId: string | null;
  /** Absent: the focus root stays. */
  nextFocusRootId?: string | null;
  draft: RemoteDraft | null;
  statusMessage: string | null;
  touchedNodeIds: string[];
}

/** Shown when someone else changes the topic being edited. */
export const SAME_NODE_EDITED_MESSAGE = '其他成员正在编辑同一节点';
/** Shown when an unsubmitted title was kept as a draft. */
export const DRAFT_KEPT_MESSAGE = '未提交的输入已保留为草稿';
/** The link to the kept draft. */
export const DRAFT_OPEN_LABEL = '打开恢复副本';
/** Shown when the selected topic was removed remotely. */
export const SELECTED_REMOVED_MESSAGE = '远端已删除所选节点';

/** The effect of a remote change on selection, editing and branch focus. */
export function remoteChangeEffect(state: RemoteEditorState, change: RemoteChange): RemoteChangeEffect {
  const effect: RemoteChangeEffect = {
    stealFocus: false,
    stealViewport: false,
    blockInput: false,
    endEditing: false,
    selectNodeId: null,
    draft: null,
    statusMessage: null,
    touchedNodeIds: [...change.nodeIds],
  };
  if (change.kind === 'updated' || change.kind === 'inserted') {
    if (state.editingNodeId !== null && change.nodeIds.includes(state.editingNodeId)) {
      effect.statusMessage = SAME_NODE_EDITED_MESSAGE;
    }
    return effect;
  }
  const removed = subtreeIds(state.sheet, change.nodeIds);
  if (state.editingNodeId !== null && removed.has(state.editingNodeId)) {
    effect.endEditing = true;
    effect.draft = {
      nodeId: state.editingNodeId,
      text: state.unsubmittedTitle,
      message: DRAFT_KEPT_MESSAGE,
      openLabel: DRAFT_OPEN_LABEL,
    };
    effect.selectNodeId = fallbackSelection(state.sheet, state.editingNodeId, removed);
  } else if (state.selectedNodeId !== null && removed.has(state.selectedNodeId)) {
    effect.selectNodeId = fallbackSelection(state.sheet, state.selectedNodeId, removed);
    effect.statusMessage = SELECTED_REMOVED_MESSAGE;
  }
  if (state.focusRootId !== null && removed.has(state.focusRootId)) {
    effect.nextFocusRootId = focusRootAfterRemoval(state.sheet, state.focusRootId, removed);
  }
  return effect;
}
