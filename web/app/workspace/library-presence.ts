// Loading the library catalog once the workspace is drawn (it reads every stored document), and
// what it found: how the local documents stand, for the workspace's presence line. The mark that
// local documents once existed is set once some were found.

import { signal } from '@preact/signals';
import { HAD_LOCAL_DATA_KEY, defaultRepository, presenceOf, type Presence, type PresenceFacts } from '../../persistence/index';

/** How the local documents stand, once the catalog has loaded. */
export const libraryPresence = signal<{ presence: Presence; facts: PresenceFacts } | null>(null);

function storage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

/** Loads the library catalog once the first frame is drawn and the page is idle, then tells how the local documents stand. */
export function hydrateLibraryLater(): void {
  requestAnimationFrame(() => {
    const later = window.requestIdleCallback ?? ((run: () => void) => setTimeout(run, 0));
    later(() =>
      void defaultRepository()
        .hydrate()
        .then(({ catalogCount, recoveredCount }) => {
          const marks = storage();
          // The cloud index comes with cloud sync; until then the cloud knows no document.
          const facts: PresenceFacts = { catalogCount, recoveredCount, cloudCount: 0, marker: marks?.getItem(HAD_LOCAL_DATA_KEY) ?? null };
          libraryPresence.value = { presence: presenceOf(facts), facts };
          if (recoveredCount > 0) marks?.setItem(HAD_LOCAL_DATA_KEY, '1');
        })
        .catch(() => undefined),
    );
  });
}
