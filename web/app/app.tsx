import type { PageRoute } from './route';
import { SettingsPage } from './settings-page';
import { WindowFrame } from './window-frame';
import { windowTitle } from './window-title';
import { useMemo, useState } from 'preact/hooks';
import { WorkspaceScreen } from './workspace/index';
import { LibraryScreen } from './library/index';
import { goToDocument, useAddressDocument } from './app-address';
import { ImportCentre, ImportIntake, pickImportFile } from './import/index';
import { useRecentDocumentsReport } from './recent-documents';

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

/**
 * Without a document in the address the application shows the library, else that document's
 * workspace; files to import (picked, dropped or named at start) are taken in on either screen.
 */
function ApplicationPage({ documentId: initial }: { documentId: string | null }) {
  const documentId = useAddressDocument(initial);
  const [documentTitle, setDocumentTitle] = useState<string | null>(null);
  useRecentDocumentsReport(documentId, documentTitle);
  // An imported document opens in the outline, where the import is easiest to check.
  const [importedId, setImportedId] = useState<string | null>(null);
  const intake = useMemo(
    () =>
      new ImportIntake(
        (opened) => {
          setImportedId(opened);
          goToDocument({ documentId: opened });
        },
        () => new URLSearchParams(window.location.search).get('doc'),
      ),
    [],
  );
  return (
    <WindowFrame title={windowTitle(documentId === null ? null : documentTitle)}>
      {documentId === null ? (
        <LibraryScreen onRestore={() => void pickImportFile(intake, 'restore')} />
      ) : (
        <WorkspaceScreen
          key={documentId}
          documentId={documentId}
          initialView={importedId === documentId ? 'outline' : 'mindmap'}
          onTitle={setDocumentTitle}
          onImport={() => void pickImportFile(intake)}
        />
      )}
      <ImportCentre intake={intake} />
    </WindowFrame>
  );
}
