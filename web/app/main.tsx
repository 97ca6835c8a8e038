import { render } from 'preact';
import { hostAvailable, listen, setWindowTitle } from '../host/index';
import { persistenceHealth, publishHealth } from '../persistence/index';
import { App } from './app';
import { syncChromeTheme } from './chrome-theme';
import { installExternalLinkHandler } from './external-links';
import { installCloseFlush } from './install-close-flush';
import { routeFromSearch } from './route';
import { applyUiPrefs, loadUiPrefs, UI_PREFS_KEY } from './ui-prefs';
import { windowTitle } from './window-title';
import './styles.css';

function start(): void {
  const root = document.getElementById('root');
  if (!root) {
    const message = '页面缺少 #root 容器';
    document.body.textContent = message;
    throw new Error(message);
  }
  const route = routeFromSearch(window.location.search);

  // The start-up script applied the stored preferences before the first paint; later changes come
  // from the settings window (through the host) or from another tab (through storage events).
  const reapply = () => {
    applyUiPrefs(loadUiPrefs());
    void syncChromeTheme(document.documentElement.getAttribute('data-theme') === 'dark');
  };
  listen<null>('nodera://prefs-updated', reapply);
  window.addEventListener('storage', (event) => {
    if (event.key === UI_PREFS_KEY) reapply();
  });
  window.matchMedia?.('(prefers-color-scheme: dark)').addEventListener('change', reapply);
  reapply();

  installExternalLinkHandler();
  // Before the document opens, so that a close during start-up is answered at once.
  if (route.kind === 'application') {
    installCloseFlush();
    // Settings shows the health of the document windows' writes, each window counting its own.
    publishHealth(persistenceHealth);
  }
  if (route.kind === 'application' && hostAvailable()) void setWindowTitle(windowTitle(null)).catch(() => undefined);

  root.replaceChildren();
  render(<App route={route} />, root);
}

start();
