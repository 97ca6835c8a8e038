// The interface preferences every window applies: theme, motion and language. The inline start-up
// script of index.html reads the same key before the first paint; this module owns later changes.

/** Light, dark, or whatever the system uses. */
export type ThemePreference = 'system' | 'light' | 'dark';
/** Reduced or full motion, or whatever the system asks for. */
export type MotionPreference = 'system' | 'reduced' | 'full';
/** The language of the interface. */
export type LanguagePreference = 'zh-CN' | 'en';

/** The interface preferences every window applies. */
export interface UiPrefs {
  theme: ThemePreference;
  motion: MotionPreference;
  language: LanguagePreference;
}

/** The local-storage key of the preferences, shared with the start-up script. */
export const UI_PREFS_KEY = 'nodera.ui-prefs.v1';
/** The preferences of a first start. */
export const DEFAULT_UI_PREFS: UiPrefs = { theme: 'system', motion: 'system', language: 'zh-CN' };

const pick = <T extends string>(value: unknown, allowed: readonly T[], fallback: T): T =>
  typeof value === 'string' && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;

/** Reads stored preferences; anything missing or malformed takes its default. */
export function parseUiPrefs(text: string | null): UiPrefs {
  let stored: unknown = null;
  try {
    stored = text === null ? null : JSON.parse(text);
  } catch {
    stored = null;
  }
  const record = stored !== null && typeof stored === 'object' ? (stored as Record<string, unknown>) : {};
  return {
    theme: pick(record.theme, ['system', 'light', 'dark'], DEFAULT_UI_PREFS.theme),
    motion: pick(record.motion, ['system', 'reduced', 'full'], DEFAULT_UI_PREFS.motion),
    language: pick(record.language, ['zh-CN', 'en'], DEFAULT_UI_PREFS.language),
  };
}

/** The stored preferences, or the defaults when storage cannot be read. */
export function loadUiPrefs(): UiPrefs {
  try {
    return parseUiPrefs(window.localStorage.getItem(UI_PREFS_KEY));
  } catch {
    return { ...DEFAULT_UI_PREFS };
  }
}

/** Stores the preferences for every window. */
export function saveUiPrefs(prefs: UiPrefs): void {
  window.localStorage.setItem(UI_PREFS_KEY, JSON.stringify(prefs));
}

/** Whether the preferences, on a system in this mode, make the interface dark. */
export function effectiveDark(prefs: UiPrefs, systemDark: boolean): boolean {
  return prefs.theme === 'dark' || (prefs.theme === 'system' && systemDark);
}

/** The page background before anything is drawn, light and dark. */
export const PAGE_BACKGROUND = { light: '#FAF7EE', dark: '#172114' } as const;

/** Applies preferences to the document the way the start-up script does. */
export function applyUiPrefs(prefs: UiPrefs): void {
  const media = (query: string) => window.matchMedia?.(query).matches ?? false;
  const dark = effectiveDark(prefs, media('(prefers-color-scheme: dark)'));
  const reduced = prefs.motion === 'reduced' || (prefs.motion === 'system' && media('(prefers-reduced-motion: reduce)'));
  const root = document.documentElement;
  root.setAttribute('data-theme', dark ? 'dark' : 'light');
  root.setAttribute('data-motion', reduced ? 'reduced' : 'full');
  root.setAttribute('lang', prefs.language);
  root.style.colorScheme = dark ? 'dark' : 'light';
  root.style.backgroundColor = dark ? PAGE_BACKGROUND.dark : PAGE_BACKGROUND.light;
}
