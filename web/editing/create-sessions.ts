// Topics created in this window that Esc may still take back, and what is known about whether
// their change already left the window. Every update returns a new map; none is changed in place.

/** Whether a created topic's change has left this window. */
export type OutboundState = 'never_outbound' | 'outbound' | 'unknown';

/** A topic created in this window and not yet settled. */
export interface CreateSession {
  nodeId: string;
  sheetId: string;
  hasTypedInCreateSession: boolean;
  outbound: OutboundState;
}

/** Create sessions by topic id; never changed in place. */
export type CreateSessions = ReadonlyMap<string, CreateSession>;

/** The empty set of create sessions. */
export const NO_CREATE_SESSIONS: CreateSessions = new Map();

/** Starts the session of a topic just created: untyped, never sent. */
export function startCreateSession(sessions: CreateSessions, sheetId: string, nodeId: string): CreateSessions {
  const next = new Map(sessions);
  next.set(nodeId, { nodeId, sheetId, hasTypedInCreateSession: false, outbound: 'never_outbound' });
  return next;
}

/** The first keystroke into the title; later ones change nothing. */
export function markTyped(sessions: CreateSessions, nodeId: string): CreateSessions {
  const session = sessions.get(nodeId);
  if (!session || session.hasTypedInCreateSession) return sessions;
  return new Map(sessions).set(nodeId, { ...session, hasTypedInCreateSession: true });
}

/** The topics' change was queued or broadcast. */
export function markOutbound(sessions: CreateSessions, nodeIds: Iterable<string>): CreateSessions {
  let next: Map<string, CreateSession> | undefined;
  for (const id of nodeIds) {
    const session = sessions.get(id);
    if (!session || session.outbound === 'outbound') continue;
    next ??= new Map(sessions);
    next.set(id, { ...session, outbound: 'outbound' });
  }
  return next ?? sessions;
}

/** Changes left without a per-topic record: no session can still claim it never went out. */
export function markAllUnknown(sessions: CreateSessions): CreateSessions {
  let next: Map<string, CreateSession> | undefined;
  for (const session of sessions.values()) {
    if (session.outbound !== 'never_outbound') continue;
    next ??= new Map(sessions);
    next.set(session.nodeId, { ...session, outbound: 'unknown' });
  }
  return next ?? sessions;
}

/** Ends a topic's session; the same map when it had none. */
export function endCreateSession(sessions: CreateSessions, nodeId: string): CreateSessions {
  if (!sessions.has(nodeId)) return sessions;
  const next = new Map(sessions);
  next.delete(nodeId);
  return next;
}
