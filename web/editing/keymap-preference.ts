// The key-binding preset preference, kept in the web view's key-value storage.

import { DEFAULT_PRESET, STANDARD_PRESET } from './command-catalogue';

/** The storage key of the chosen key preset. */
export const KEYMAP_KEY = 'nodera.keymap.v1';

/** The stored form of the chosen key preset. */
export interface KeymapPreference {
  preset: string;
}

/** The storage calls used; the page hands in `localStorage`. */
export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** The stored preset; anything missing or unreadable means the default. */
export function readKeymapPreset(store: KeyValueStore | undefined): string {
  try {
    const raw = store?.getItem(KEYMAP_KEY);
    if (!raw) return DEFAULT_PRESET;
    const value: unknown = JSON.parse(raw);
    if (typeof value === 'object' && value !== null) {
      const preset = (value as { preset?: unknown }).preset;
      if (preset === DEFAULT_PRESET || preset === STANDARD_PRESET) return preset;
    }
  } catch {
    // A corrupt or inaccessible value falls back to the default keys.
  }
  return DEFAULT_PRESET;
}

/** Stores the preset; answers false when storage refused, so that the caller can say so. */
export function writeKeymapPreset(store: KeyValueStore | undefined, preset: string): boolean {
  const value: KeymapPreference = { preset: preset === DEFAULT_PRESET ? DEFAULT_PRESET : STANDARD_PRESET };
  try {
    if (!store) return false;
    store.setItem(KEYMAP_KEY, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}
