import { statfsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { HostSession } from './webdriver';

const MiB = 1024 * 1024;
let session: HostSession;

beforeAll(async () => {
  // The origin's share of the volume the profile lives on, shrunk to a few MiB by the test knob.
  const volume = statfsSync(tmpdir());
  const capacity = volume.blocks * volume.bsize;
  session = await HostSession.start([], { NODERA_ORIGIN_STORAGE_RATIO: String((4 * MiB) / capacity) });
  await session.waitFor<boolean>('return !!document.querySelector(".window-frame")', Boolean);
});

afterAll(async () => {
  await session?.stop();
});

/** Stores `bytes` zero bytes in the page's database; answers "ok" or the name of the error. */
function store(bytes: number): Promise<string> {
  return session.executeAsync<string>(
    `const done = arguments[arguments.length - 1];
     const size = arguments[0];
     const open = indexedDB.open('quota-probe', 1);
     open.onupgradeneeded = () => open.result.createObjectStore('blobs');
     open.onerror = () => done('open: ' + (open.error && open.error.name));
     open.onsuccess = () => {
       const db = open.result;
       const tx = db.transaction('blobs', 'readwrite');
       tx.objectStore('blobs').put(new Uint8Array(size), 'value-' + size);
       tx.oncomplete = () => { db.close(); done('ok'); };
       tx.onabort = () => { db.close(); done(tx.error ? tx.error.name : 'aborted'); };
     };`,
    [bytes],
  );
}

it('gives the application origin the configured share of the volume', async () => {
  expect(await store(MiB / 4)).toBe('ok');
  expect(await store(8 * MiB)).toBe('QuotaExceededError');
});
