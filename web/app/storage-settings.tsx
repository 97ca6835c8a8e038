// The settings section "存储": the persistence health of this session, summed over the document
// windows (each counts its own writes and publishes the counts) and this window's own writes.

import { useEffect, useState } from 'preact/hooks';
import {
  PERSISTENCE_POOLS,
  POOL_NAMES,
  followHealth,
  healthCounts,
  healthSummary,
  persistenceHealth,
  poolLine,
  sumHealthCounts,
  type HealthCounts,
} from '../persistence/index';

/** The counts of every window that published them, with this window's own. */
function useSessionHealth(): HealthCounts {
  const [others, setOthers] = useState<HealthCounts[]>([]);
  const [own, setOwn] = useState(() => healthCounts(persistenceHealth.snapshot()));
  useEffect(() => followHealth(setOthers), []);
  useEffect(() => persistenceHealth.subscribe(() => setOwn(healthCounts(persistenceHealth.snapshot()))), []);
  return sumHealthCounts([own, ...others]);
}

/** The storage section of the settings window. */
export function StorageSettings() {
  const counts = useSessionHealth();
  return (
    <div class="settings-storage">
      <p class="settings-storage-summary" role="status">
        {healthSummary(counts)}
      </p>
      <dl class="settings-storage-pools">
        {PERSISTENCE_POOLS.map((pool) => (
          <div key={pool} data-pool={pool}>
            <dt>{POOL_NAMES[pool]}</dt>
            <dd>{poolLine(counts[pool])}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}
