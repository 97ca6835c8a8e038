// Opens the document named in the address and shows its workspace, or says why it cannot.

import { useMemo } from 'preact/hooks';
import 'katex/dist/katex.min.css';
import '../../canvas/rich-text.css';
import '../../canvas/canvas.css';
import './workspace.css';
import { hostAvailable, setWindowTitle } from '../../host/index';
import { windowTitle } from '../window-title';
import { Workspace } from './workspace';
import { openWorkspaceDocument } from './workspace-kernel';

/** Without a document in the address the application opens the structure overview. */
export const DEFAULT_DOCUMENT_ID = 'sample-overview';

export function WorkspaceScreen({ documentId, onTitle }: { documentId: string | null; onTitle: (title: string) => void }) {
  const opened = useMemo(() => {
    // Benchmarks measure from here to the first complete frame of the map.
    performance.mark('nodera:document-open');
    return openWorkspaceDocument(documentId ?? DEFAULT_DOCUMENT_ID);
  }, [documentId]);
  if (!opened.ok) {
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
