// The document window's print and settings actions: through the host where there is one, the
// page's own print dialog and the settings page in a new tab in a plain browser.

import { hostAvailable, hostErrorText, openSettingsWindow, printWindow } from '../../host/index';
import { effectiveDark, loadUiPrefs } from '../ui-prefs';

/** Prints the map (the print style sheet leaves only the map on the page); answers a failure line or null. */
export async function printMap(): Promise<string | null> {
  try {
    await printWindow();
    return null;
  } catch (error) {
    return `未能打印：${hostErrorText(error)}`;
  }
}

/** Opens the settings window (or page) in the page's theme and language; answers a failure line or null. */
export async function openSettings(): Promise<string | null> {
  const prefs = loadUiPrefs();
  if (!hostAvailable()) {
    window.open(`${window.location.pathname}?window=settings&section=general`, '_blank', 'noopener');
    return null;
  }
  try {
    const dark = effectiveDark(prefs, window.matchMedia?.('(prefers-color-scheme: dark)').matches ?? false);
    await openSettingsWindow('general', dark, prefs.language);
    return null;
  } catch (error) {
    return `未能打开设置：${hostErrorText(error)}`;
  }
}
