// Telling the other windows of the web view that a document's log grew. After every committed
// append the repository announces the document and the sequence it reached; a window with that
// document open then takes the new records into its kernel. In a page the announcements travel on
// a broadcast channel, which every window of the profile shares and which never hands a window its
// own messages; in-process announcements stand in where there is none (Node, tests).

/** The broadcast channel committed writes are announced on. */
export const DOCUMENT_UPDATES_CHANNEL = 'nodera-document-updates';

/** A committed write: the document and the log sequence it reached. */
export interface DocumentUpdate {
  documentId: string;
  sequence: number;
}

/** Where committed writes are announced and heard. */
export interface DocumentUpdates {
  /** Tells the others that `update.documentId` was committed up to `update.sequence`. */
  announce(update: DocumentUpdate): void;
  /** Calls `listener` for every announcement heard; the answer stops it. */
  subscribe(listener: (update: DocumentUpdate) => void): () => void;
}

function isDocumentUpdate(value: unknown): value is DocumentUpdate {
  const update = value as Partial<DocumentUpdate> | null;
  return typeof update?.documentId === 'string' && Number.isSafeInteger(update.sequence);
}

/**
 * Announcements within this process: every subscriber hears every announcement, its own included,
 * a task later (as a broadcast channel delivers). Listeners must tolerate hearing their own writes.
 */
export function createInProcessDocumentUpdates(): DocumentUpdates {
  const listeners = new Set<(update: DocumentUpdate) => void>();
  return {
    announce: (update) => {
      const copy = { documentId: update.documentId, sequence: update.sequence };
      setTimeout(() => {
        for (const listener of [...listeners]) listener(copy);
      }, 0);
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** Announcements on the web view's broadcast channel, opened on first use; in-process where there is none. */
export function broadcastDocumentUpdates(): DocumentUpdates {
  if (typeof BroadcastChannel !== 'function') return createInProcessDocumentUpdates();
  let channel: BroadcastChannel | undefined;
  const listeners = new Set<(update: DocumentUpdate) => void>();
  const open = (): BroadcastChannel => {
    if (channel) return channel;
    channel = new BroadcastChannel(DOCUMENT_UPDATES_CHANNEL);
    channel.addEventListener('message', (event: MessageEvent<unknown>) => {
      if (!isDocumentUpdate(event.data)) return;
      for (const listener of [...listeners]) listener(event.data);
    });
    // Node's channel would otherwise keep a test process alive; pages have no such method.
    (channel as { unref?: () => void }).unref?.();
    return channel;
  };
  return {
    announce: (update) => open().postMessage({ documentId: update.documentId, sequence: update.sequence }),
    subscribe: (listener) => {
      open();
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
