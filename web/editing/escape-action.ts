// What Esc does in the editor, and how its outcome is applied.

import type { CommandOf, CommandOutcome } from '../model';
import type { CreateSessions } from './create-sessions';
import { endCreateSession } from './create-sessions';

/** What the editor is doing when Esc is pressed. */
export type EditorMode = 'node' | 'text' | 'ui';

/** What Esc looks at. */
export interface EscapeState {
  mode: EditorMode | string;
  editingNodeId: string | null;
  createSessions: CreateSessions;
}

/** What Esc does in a state. */
export type EscapeAction =
  | { kind: 'exitNavigation' }
  | { kind: 'none' }
  | { kind: 'endEditingOnly' }
  | { kind: 'cancelLocalCreate'; command: CommandOf<'node.cancelLocalCreate'> };

/** The action of Esc: leave navigation, end editing, or take back a just-created topic. */
export function escapeAction(state: EscapeState): EscapeAction {
  if (state.mode === 'node') return { kind: 'exitNavigation' };
  if (state.mode !== 'text') return { kind: 'none' };
  if (!state.editingNodeId) return { kind: 'endEditingOnly' };
  const session = state.createSessions.get(state.editingNodeId);
  if (!session) return { kind: 'endEditingOnly' };
  return {
    kind: 'cancelLocalCreate',
    command: {
      type: 'node.cancelLocalCreate',
      sheetId: session.sheetId,
      nodeId: session.nodeId,
      outbound: session.outbound,
      hasTypedInCreateSession: session.hasTypedInCreateSession,
    },
  };
}

/** Runs a command; the editor session in practice. */
export interface EscapeRunner {
  apply(command: CommandOf<'node.cancelLocalCreate'>): CommandOutcome;
}

/** What applying Esc did, and the create sessions afterwards. */
export interface EscapeOutcome {
  outcome: 'exitNavigation' | 'none' | 'endEditing' | 'cancelled' | 'refused';
  selectNodeId: string | null;
  /** The create sessions afterwards. */
  keepSession: boolean;
  sessions: CreateSessions;
  /** Ids removed by a successful cancel. */
  cleaned: string[];
  message?: string;
}

/** Carries out an Esc action; a refused take-back keeps the topic and its session. */
export function applyEscape(
  runner: EscapeRunner,
  action: EscapeAction,
  currentSelection: string | null,
  sessions: CreateSessions,
): EscapeOutcome {
  const base = { selectNodeId: currentSelection, keepSession: true, sessions, cleaned: [] as string[] };
  switch (action.kind) {
    case 'exitNavigation':
      return { ...base, outcome: 'exitNavigation' };
    case 'none':
      return { ...base, outcome: 'none' };
    case 'endEditingOnly':
      return { ...base, outcome: 'endEditing' };
    case 'cancelLocalCreate': {
      const result = runner.apply(action.command);
      if (!result.ok) return { ...base, outcome: 'refused', message: result.message };
      return {
        outcome: 'cancelled',
        selectNodeId: result.focusNodeId ?? currentSelection,
        keepSession: false,
        sessions: endCreateSession(sessions, action.command.nodeId),
        cleaned: result.affectedNodeIds.filter((id) => id === action.command.nodeId),
      };
    }
  }
}
