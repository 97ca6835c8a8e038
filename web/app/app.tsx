import type { PageRoute } from './route';
import { SettingsPage } from './settings-page';
import { WindowFrame } from './window-frame';
import { windowTitle } from './window-title';
import { useMemo, useState } from 'preact/hooks';
import { WorkspaceScreen } from './workspace/index';
import { ImportCentre, ImportIntake, pickImportFile } from './import/index';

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

/** Shows `?doc=<id>` in the address as a new history entry. */
function pushDocumentAddress(documentId: string): void {
  const url = new URL(window.location.href);
  url.searchParams.set('doc', documentId);
  window.history.pushState(window.history.state, '', url);
}

function ApplicationPage({ documentId: initialDocument }: { documentId: string | null }) {
  const [documentTitle, setDocumentTitle] = useState<string | null>(null);
  const [shown, setShown] = useState<{ documentId: string | null; view: 'mindmap' | 'outline' }>({ documentId: initialDocument, view: 'mindmap' });
  const intake = useMemo(
    () =>
      new ImportIntake(
        // An imported document opens in the outline, where the import is easiest to check.
        (documentId) => {
          pushDocumentAddress(documentId);
          setShown({ documentId, view: 'outline' });
        },
        () => new URLSearchParams(window.location.search).get('doc'),
      ),
    [],
  );
  return (
    <WindowFrame title={windowTitle(documentTitle)}>
      <WorkspaceScreen
        key={shown.documentId ?? ''}
        documentId={shown.documentId}
        initialView={shown.view}
        onTitle={setDocumentTitle}
        onImport={() => void pickImportFile(intake)}
      />
      <ImportCentre intake={intake} />
    </WindowFrame>
  );
}
