// The page's local storage, or undefined where the browser refuses it (private modes, policies).

/** The page's local storage when the browser grants it. */
export function localStorageOrUndefined(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}
