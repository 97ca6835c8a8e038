// Opens the document named in the address and shows its workspace, or says why it cannot; a new
// document's id replaces `new` in the address. Every change is saved as it is made; the opened
// document is the one the page's close and background flushes save, and closing the document lets
// a running save finish before its kernel goes.

import { useEffect, useState } from 'preact/hooks';
import 'katex/dist/katex.min.css';
import '../../canvas/rich-text.css';
import '../../canvas/canvas.css';
import './workspace.css';
import { hostAvailable, setWindowTitle } from '../../host/index';
import { NEW_DOCUMENT_ID, defaultAttachmentStore, openDocument, type LoroKernel, type OpenOutcome, type PersistQueue } from '../../persistence/index';
import { windowTitle } from '../window-title';
import type { BindingView } from '../../editing/index';
import { attachFlushSession } from '../flush-session';
import { hydrateLibraryLater } from './library-presence';
import { SaveReports } from './save-reports';
import { Workspace } from './workspace';
import { WorkspaceErrorBoundary } from './workspace-error-boundary';
import { exportTextRecovery } from './recovery-exports';

/** How the opening of one address ended: its kernel and saves, or why it could not be opened. */
type Opened = { requested: string } & (
  | { state: 'failed'; message: string }
  | { state: 'ready'; kernel: LoroKernel; persist: PersistQueue; reports: SaveReports }
);

/** Opens the requested document with the save reports listening. */
function openRequested(requested: string, reports: SaveReports): Promise<OpenOutcome> {
  return openDocument(requested, { persist: reports.persistOptions });
}

/** Shows `?doc=<id>` in the address without loading the page again. */
function showInAddress(documentId: string): void {
  const url = new URL(window.location.href);
  url.searchParams.set('doc', documentId);
  window.history.replaceState(window.history.state, '', url);
}

/** Stops saving and following, lets queued saves finish, then frees the kernel. */
function closeDocument(kernel: LoroKernel, persist: PersistQueue): void {
  persist.dispose();
  void persist.flushPersist().finally(() => kernel.dispose());
}

/** The opened document, owned and closed here; undefined while it opens. */
function useOpenedDocument(requested: string): Opened | undefined {
  const [opened, setOpened] = useState<Opened>();
  useEffect(() => {
    let cancelled = false;
    let close: (() => void) | undefined;
    // The previous document is closed by now: forget it, even if this address comes back.
    setOpened(undefined);
    // Benchmarks measure from here to the first complete frame of the map.
    performance.mark('nodera:document-open');
    const reports = new SaveReports();
    openRequested(requested, reports).then(
      (outcome) => {
        if (!outcome.ok) {
          if (!cancelled) setOpened({ requested, state: 'failed', message: outcome.message });
          return;
        }
        const { kernel, persist } = outcome;
        if (cancelled) {
          closeDocument(kernel, persist);
          return;
        }
        if (requested === NEW_DOCUMENT_ID) showInAddress(outcome.documentId);
        const detach = attachFlushSession(persist);
        close = () => {
          detach();
          closeDocument(kernel, persist);
        };
        setOpened({ requested, state: 'ready', kernel, persist, reports });
        hydrateLibraryLater();
        // Once the map is drawn and the page idle, rather than on the first edit.
        requestAnimationFrame(() =>
          (window.requestIdleCallback ?? ((run: () => void) => setTimeout(run, 0)))(() => {
            if (!cancelled) kernel.prepareForEditing();
          }),
        );
      },
      (error: unknown) => {
        if (!cancelled) setOpened({ requested, state: 'failed', message: error instanceof Error ? error.message : String(error) });
      },
    );
    return () => {
      cancelled = true;
      close?.();
    };
  }, [requested]);
  // An answer for the previous address is never shown for this one.
  return opened?.requested === requested ? opened : undefined;
}

/** The workspace of the document in the address, with its title passed up to the window. */
export function WorkspaceScreen({
  documentId,
  onTitle,
  onImport,
  initialView,
}: {
  documentId: string;
  onTitle: (title: string) => void;
  /** Asks the window for a file to import. */
  onImport?: () => void;
  /** The view the document opens in. */
  initialView?: BindingView;
}) {
  const opened = useOpenedDocument(documentId);
  if (!opened) {
    return (
      <p class="page-notice" role="status">
        正在打开青藤思维图…
      </p>
    );
  }
  if (opened.state === 'failed') {
    return (
      <p class="page-notice" role="alert">
        {opened.message}
      </p>
    );
  }
  return (
    <WorkspaceErrorBoundary exportText={() => exportTextRecovery(() => opened.kernel.toPortable())}>
      <Workspace
        kernel={opened.kernel}
        persist={opened.persist}
        reports={opened.reports}
        attachments={defaultAttachmentStore()}
        created={documentId === NEW_DOCUMENT_ID}
        onImport={onImport}
        initialView={initialView}
        onTitleChange={(title) => {
          onTitle(title);
          // In a browser tab the page title is the window title.
          document.title = windowTitle(title);
          if (hostAvailable()) void setWindowTitle(windowTitle(title)).catch(() => undefined);
        }}
      />
    </WorkspaceErrorBoundary>
  );
}
