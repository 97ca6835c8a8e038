// The persistence health of the document windows, told to the settings window. Each page counts
// its own writes; a document window publishes its counts on a broadcast channel whenever they
// change (gathered over a moment, so that saving never waits for it), answers a roll call, and
// says when it goes, so that settings can show the sum over every open window.

import type { HealthCounts } from './health-texts';
import { healthCounts } from './health-texts';
import type { PersistenceHealth } from './persistence-health';

/** The channel health counts travel on. */
export const HEALTH_CHANNEL = 'nodera-persistence-health';
/** How long changes are gathered before they are published. */
const PUBLISH_DELAY_MS = 200;

type HealthMessage = { type: 'counts'; windowId: string; counts: HealthCounts } | { type: 'gone'; windowId: string } | { type: 'roll-call' };

/** Publishes this window's counts from `health` until the answer is called. */
export function publishHealth(health: PersistenceHealth, windowId: string = crypto.randomUUID()): () => void {
  if (typeof BroadcastChannel !== 'function') return () => undefined;
  const channel = new BroadcastChannel(HEALTH_CHANNEL);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const publish = () => {
    timer = undefined;
    channel.postMessage({ type: 'counts', windowId, counts: healthCounts(health.snapshot()) } satisfies HealthMessage);
  };
  const later = () => {
    timer ??= setTimeout(publish, PUBLISH_DELAY_MS);
  };
  channel.addEventListener('message', (event: MessageEvent<HealthMessage>) => {
    if (event.data?.type === 'roll-call') publish();
  });
  const stopFollowing = health.subscribe(later);
  const gone = () => channel.postMessage({ type: 'gone', windowId } satisfies HealthMessage);
  window.addEventListener('pagehide', gone);
  publish();
  return () => {
    stopFollowing();
    clearTimeout(timer);
    window.removeEventListener('pagehide', gone);
    gone();
    channel.close();
  };
}

/** Hears the counts of every publishing window; `listener` receives them all after each change. The answer stops it. */
export function followHealth(listener: (all: HealthCounts[]) => void): () => void {
  if (typeof BroadcastChannel !== 'function') return () => undefined;
  const channel = new BroadcastChannel(HEALTH_CHANNEL);
  const windows = new Map<string, HealthCounts>();
  channel.addEventListener('message', (event: MessageEvent<HealthMessage>) => {
    const message = event.data;
    if (message?.type === 'counts') windows.set(message.windowId, message.counts);
    else if (message?.type === 'gone') windows.delete(message.windowId);
    else return;
    listener([...windows.values()]);
  });
  channel.postMessage({ type: 'roll-call' } satisfies HealthMessage);
  return () => channel.close();
}
