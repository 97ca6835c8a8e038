// Escape closes a dialog wherever focus is, even after the element that held it went away.

import { useLayoutEffect, useRef } from 'preact/hooks';

/** Calls `onEscape` for every Escape pressed while the calling component is mounted. */
export function useEscape(onEscape: () => void): void {
  const latest = useRef(onEscape);
  latest.current = onEscape;
  // Listening from the moment the dialog is in the page: an Escape pressed as soon as it shows counts.
  useLayoutEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      event.stopPropagation();
      latest.current();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);
}
