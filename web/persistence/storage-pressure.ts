// How full the web view's storage for this origin is: the storage manager's estimate and the
// pressure level read from it.

/** The storage manager's estimate; each field null when unknown. */
export interface StorageEstimate {
  usageBytes: number | null;
  quotaBytes: number | null;
  usageRatio: number | null;
  persisted: boolean | null;
}

/** How close the origin is to its quota. */
export type PressureLevel = 'unknown' | 'ok' | 'low' | 'critical';

const UNKNOWN: StorageEstimate = { usageBytes: null, quotaBytes: null, usageRatio: null, persisted: null };
const MiB = 1024 * 1024;

/** The storage manager's estimate and persistence; all null when it cannot be asked. */
export async function readStorageEstimate(manager: StorageManager | undefined = globalThis.navigator?.storage): Promise<StorageEstimate> {
  if (!manager) return UNKNOWN;
  try {
    const [estimate, persisted] = await Promise.all([manager.estimate(), manager.persisted?.() ?? Promise.resolve(null)]);
    const usage = typeof estimate.usage === 'number' ? estimate.usage : null;
    const quota = typeof estimate.quota === 'number' ? estimate.quota : null;
    return { usageBytes: usage, quotaBytes: quota, usageRatio: usage !== null && quota ? usage / quota : null, persisted };
  } catch {
    return UNKNOWN;
  }
}

/** The pressure an estimate shows: critical at 95 % or with at most 5 MiB left of at least 10 MiB, low at 80 %. */
export function pressureLevel(estimate: StorageEstimate): PressureLevel {
  const { usageBytes, quotaBytes, usageRatio } = estimate;
  if (usageBytes === null || quotaBytes === null || usageRatio === null) return 'unknown';
  if (usageRatio >= 0.95 || (quotaBytes >= 10 * MiB && quotaBytes - usageBytes <= 5 * MiB)) return 'critical';
  if (usageRatio >= 0.8) return 'low';
  return 'ok';
}
