// How the editor moves keyboard focus after something happened; it never waits for animations.

/** How focus moves for one reason. */
export interface FocusPolicy {
  reason: string;
  waitForAnimation: false;
  preferSiblingThenParent: boolean;
  preserveUnsubmittedDraft: boolean;
}

/** The focus policy of a reason; only a remote deletion of the edited topic keeps the draft. */
export function focusPolicy(reason: string): FocusPolicy {
  const remoteEdit = reason === 'remoteDeleteEditing';
  return { reason, waitForAnimation: false, preferSiblingThenParent: !remoteEdit, preserveUnsubmittedDraft: remoteEdit };
}
