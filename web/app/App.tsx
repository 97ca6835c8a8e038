import type { PageRoute } from './route';
import { SettingsPage } from './SettingsPage';
import { WindowFrame } from './WindowFrame';
import { windowTitle } from './window-title';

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
      return (
        <WindowFrame title={windowTitle(null)}>
          <div class="workspace-empty" />
        </WindowFrame>
      );
  }
}
