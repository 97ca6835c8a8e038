// Opens the document named in the address and shows its workspace, or says why it cannot.

import { useEffect, useState } from 'preact/hooks';
import 'katex/dist/katex.min.css';
import '../../canvas/rich-text.css';
import '../../canvas/canvas.css';
import './workspace.css';
import { hostAvailable, setWindowTitle } from '../../host/index';
import { openDocument, type LoroKernel } from '../../persistence/index';
import { windowTitle } from '../window-title';
import { Workspace } from './workspace';

/** Without a document in the address the application opens the structure overview. */
export const DEFAULT_DOCUMENT_ID = 'sample-overview';

/** How the opening of one document ended: its kernel, or why it could not be opened. */
type Opened = { documentId: string } & ({ state: 'failed'; message: string } | { state: 'ready'; kernel: LoroKernel });

/** The opened document, owned and disposed of here; undefined while it opens. */
function useOpenedDocument(documentId: string): Opened | undefined {
  const [opened, setOpened] = useState<Opened>();
  useEffect(() => {
    let cancelled = false;
    let kernel: LoroKernel | undefined;
    // The previous document's kernel is disposed of by now: forget it, even if this address comes back.
    setOpened(undefined);
    // Benchmarks measure from here to the first complete frame of the map.
    performance.mark('nodera:document-open');
    openDocument(documentId).then(
      (outcome) => {
        if (cancelled) {
          if (outcome.ok) outcome.kernel.dispose();
          return;
        }
        if (outcome.ok) kernel = outcome.kernel;
        setOpened(outcome.ok ? { documentId, state: 'ready', kernel: outcome.kernel } : { documentId, state: 'failed', message: outcome.message });
      },
      (error: unknown) => {
        if (!cancelled) setOpened({ documentId, state: 'failed', message: error instanceof Error ? error.message : String(error) });
      },
    );
    return () => {
      cancelled = true;
      kernel?.dispose();
    };
  }, [documentId]);
  // An answer for the previous address is never shown for this one.
  return opened?.documentId === documentId ? opened : undefined;
}

/** The workspace of the document in the address, with its title passed up to the window. */
export function WorkspaceScreen({ documentId, onTitle }: { documentId: string | null; onTitle: (title: string) => void }) {
  const opened = useOpenedDocument(documentId ?? DEFAULT_DOCUMENT_ID);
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
    <Workspace
      kernel={opened.kernel}
      onTitleChange={(title) => {
        onTitle(title);
        // In a browser tab the page title is the window title.
        document.title = windowTitle(title);
        if (hostAvailable()) void setWindowTitle(windowTitle(title)).catch(() => undefined);
      }}
    />
  );
}
