import type { PageRoute } from './route';
import { SettingsPage } from './settings-page';
import { WindowFrame } from './window-frame';
import { windowTitle } from './window-title';
import { useState } from 'preact/hooks';
import { WorkspaceScreen } from './workspace/index';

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

function ApplicationPage({ documentId }: { documentId: string | null }) {
  const [documentTitle, setDocumentTitle] = useState<string | null>(null);
  return (
    <WindowFrame title={windowTitle(documentTitle)}>
      <WorkspaceScreen documentId={documentId} onTitle={setDocumentTitle} />
    </WindowFrame>
  );
}
