import { hostAvailable, setWindowTheme, syncWindowChromeTheme } from '../host/index';
import { PAGE_BACKGROUND } from './ui-prefs';

let lastApplied: string | null = null;

/**
 * Makes the native frame follow the page's effective theme. Repeats the host calls only when the
 * combination of window theme, background colour and dark flag changed; when the host cannot apply
 * the chrome, the page's own background (already set) stays what the user sees.
 */
export async function syncChromeTheme(dark: boolean): Promise<void> {
  if (!hostAvailable()) return;
  const theme = dark ? 'dark' : 'light';
  const combination = `${theme}|${dark ? PAGE_BACKGROUND.dark : PAGE_BACKGROUND.light}|${dark}`;
  if (combination === lastApplied) return;
  lastApplied = combination;
  try {
    await setWindowTheme(dark);
    await syncWindowChromeTheme(dark);
  } catch {
    lastApplied = null;
  }
}
