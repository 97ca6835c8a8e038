// Whether the documents this device should hold are there: read from what loading the catalog
// recovered, what the cloud knows, and the mark left once local documents existed.

/** The key of the mark set ("1") once this origin has held local documents. */
export const HAD_LOCAL_DATA_KEY = 'nodera.web.had-local-data.v1';

/** What is known about the documents that should be on this device. */
export interface PresenceFacts {
  /** Documents the catalog lists. */
  catalogCount: number;
  /** Documents that loaded. */
  recoveredCount: number;
  /** Documents the cloud index knows. */
  cloudCount: number;
  /** The stored mark, or null when absent. */
  marker: string | null;
}

/** How the local documents stand. */
export type Presence = 'partial-loss' | 'cloud-recoverable' | 'intact' | 'evicted' | 'first-run';

/** The presence the facts show, first match wins. */
export function presenceOf(facts: PresenceFacts): Presence {
  const { catalogCount, recoveredCount, cloudCount, marker } = facts;
  if (catalogCount > 0 && recoveredCount < catalogCount) return 'partial-loss';
  if (recoveredCount > 0) return cloudCount > recoveredCount ? 'cloud-recoverable' : 'intact';
  if (cloudCount > 0) return 'cloud-recoverable';
  if (marker === '1') return 'evicted';
  return 'first-run';
}
