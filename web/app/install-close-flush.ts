// Installs the page's flushes before it opens its document, so that a close during start-up is
// answered at once: inside the desktop host the close handshake (with input swallowed while a
// close is under way) and the flush whenever the window goes to the background; in a plain browser
// the flush when the page is hidden and the question before leaving with unsaved work.

import { beginCloseFlush, closeFlushFailed, confirmClose, hostAvailable, listen, type LifecyclePayload } from '../host/index';
import { CloseFlush, type ClosePage } from './close-flush';
import { flushOpenDocument, unsavedWorkAtRisk } from './flush-session';

/** Input that never reaches the page while a close is under way. */
const SWALLOWED = ['keydown', 'keypress', 'beforeinput', 'paste', 'cut', 'drop'] as const;

/** The page element made inert during a close. */
function pageRoot(): HTMLElement {
  return document.getElementById('root') ?? document.body;
}

/** The page as the close flush sees it: inert while closing, with its input counted. */
function closePage(): ClosePage {
  let inputs = 0;
  let composing = false;
  let inertBefore = false;
  window.addEventListener('compositionstart', () => (composing = true), true);
  window.addEventListener('compositionend', () => (composing = false), true);
  for (const type of SWALLOWED) window.addEventListener(type, () => (inputs += 1), true);
  return {
    block: () => {
      const root = pageRoot();
      inertBefore = root.inert;
      root.inert = true;
    },
    unblock: () => {
      pageRoot().inert = inertBefore;
    },
    composing: () => composing,
    inputCount: () => inputs,
    flush: (withFlushers) => {
      // Focus leaving an editor ends its typing, as a click elsewhere would.
      if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
      return flushOpenDocument(withFlushers);
    },
  };
}

/** Flushes the page's held input and saves once, unless a close or another such flush is under way. */
function backgroundFlusher(closing: () => boolean): () => void {
  let running = false;
  return () => {
    if (closing() || running) return;
    running = true;
    void flushOpenDocument().finally(() => (running = false));
  };
}

/** Installs the close handshake and the background flushes of this page; see the file comment. */
export function installCloseFlush(): void {
  const flush = hostAvailable() ? new CloseFlush({ beginCloseFlush, confirmClose, closeFlushFailed }, closePage()) : undefined;
  const flushInBackground = backgroundFlusher(() => flush?.closing ?? false);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') flushInBackground();
  });
  window.addEventListener('pagehide', flushInBackground);
  if (!flush) {
    window.addEventListener('beforeunload', (event) => {
      if (!unsavedWorkAtRisk()) return;
      event.preventDefault();
      event.returnValue = '';
    });
    return;
  }
  const swallow = (event: Event) => {
    if (!flush.closing) return;
    event.preventDefault();
    event.stopImmediatePropagation();
  };
  for (const type of SWALLOWED) window.addEventListener(type, swallow, true);
  listen<LifecyclePayload>('nodera://lifecycle', (payload) => {
    switch (payload?.event) {
      case 'before-close':
        void flush.beforeClose(payload.epoch);
        break;
      case 'close-cancelled':
      case 'close-hidden':
        flush.cancelled(payload.epoch);
        break;
      case 'background':
        flushInBackground();
        break;
      default:
        break;
    }
  });
}
