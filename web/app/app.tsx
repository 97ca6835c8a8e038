import type { PageRoute } from './route';
import { SettingsPage } from './settings-page';
import { WindowFrame } from './window-frame';
import { windowTitle } from './window-title';
import { useState } from 'preact/hooks';
import { WorkspaceScreen } from './workspace/index';
import { LibraryScreen } from './library/index';
import { useAddressDocument } from './app-address';

/** The page of a route: the application window, the settings window or a notice. */
export function App({ route }: { route: PageRoute }) {
  switch (route.kind) {
    case 'settings':
      return <SettingsPage initialSection={route.section} />;
    case 'presenter':
    case 'audience':
    case 'remote':
      return (
        <p class="page-notice" role="status">
          演说页面在此版本中尚不可用。
        </p>
      );
    case 'application':
      return <ApplicationPage documentId={route.documentId} />;
  }
}

/** Without a document in the address the application shows the library, else that document's workspace. */
function ApplicationPage({ documentId: initial }: { documentId: string | null }) {
  const documentId = useAddressDocument(initial);
  const [documentTitle, setDocumentTitle] = useState<string | null>(null);
  return (
    <WindowFrame title={windowTitle(documentId === null ? null : documentTitle)}>
      {documentId === null ? <LibraryScreen /> : <WorkspaceScreen key={documentId} documentId={documentId} onTitle={setDocumentTitle} />}
    </WindowFrame>
  );
}
