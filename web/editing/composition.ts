// Input-method composition while a title is typed: while a composition runs, no key command that
// changes the tree may fire, and the text composed is committed only when it ends.

import type { BindingView } from './key-binding';
import { isComposingEvent } from './key-binding';

/** Whether an input-method composition runs, and on which topic. */
export type CompositionState =
  | { phase: 'idle' }
  | { phase: 'composing'; view: BindingView; nodeId: string; text: string };

/** The composition events of the title editor and the views. */
export type CompositionEvent =
  | { type: 'compositionstart'; view: BindingView; nodeId: string; text?: string }
  | { type: 'compositionupdate'; text: string }
  | { type: 'compositionend'; text?: string };

/** The state after a composition event, and what the editor must do. */
export interface CompositionStep {
  state: CompositionState;
  /** The final text to commit, when a composition ended. */
  commitText?: string;
  nodeId?: string;
  /** A composition that began on a selected topic opens its title editor. */
  startEditing?: boolean;
}

/** No composition running. */
export const IDLE: CompositionState = { phase: 'idle' };

/** `editing`: whether a title editor is already open (context `text`). */
export function stepComposition(state: CompositionState, event: CompositionEvent, editing: boolean): CompositionStep {
  switch (event.type) {
    case 'compositionstart': {
      const next: CompositionState = { phase: 'composing', view: event.view, nodeId: event.nodeId, text: event.text ?? '' };
      return editing ? { state: next } : { state: next, startEditing: true, nodeId: event.nodeId };
    }
    case 'compositionupdate':
      if (state.phase === 'idle') return { state };
      return { state: { ...state, text: event.text } };
    case 'compositionend':
      if (state.phase === 'idle') return { state };
      return { state: IDLE, commitText: event.text ?? state.text, nodeId: state.nodeId };
  }
}

/** A structure command may run only outside any composition. */
export function structureCommandAllowed(
  state: CompositionState,
  event: { isComposing?: boolean; keyCode?: number },
): boolean {
  return state.phase === 'idle' && !isComposingEvent(event);
}
