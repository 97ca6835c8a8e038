// How the editor moves keyboard focus after something happened; it never waits for animations.

export interface FocusPolicy {
  reason: string;
  waitForAnimation: false;
  preferSiblingThenParent: boolean;
  preserveUnsubmittedDraft: boolean;
}

export function focusPolicy(reason: string): FocusPolicy {
  const remoteEdit = reason === 'remoteDeleteEditing';
  return { reason, waitForAnimation: false, preferSiblingThenParent: !remoteEdit, preserveUnsubmittedDraft: remoteEdit };
}
