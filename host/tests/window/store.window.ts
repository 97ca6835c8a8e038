// The document store on the browser database of the WebKitGTK engine the host embeds: the page
// that runs every store case in Chromium, built the same way, served on 127.0.0.1 and loaded in
// the engine's MiniBrowser under WebKitWebDriver. The host itself only ever shows its own
// packed pages, so the fixture page runs in the engine's plain browser instead.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { indexedDBCases, serveFixturePage, type ServedFixture, type StoreCaseReport } from '../../../web/e2e/index';
import { storeCases } from '../../../web/test-fixtures/store-cases';
import { HostSession } from './webdriver';

const MINI_BROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const CASES = [...storeCases, ...indexedDBCases].map((item) => item.name);

let session: HostSession | undefined;
let served: ServedFixture | undefined;
let report: StoreCaseReport;
let userAgent: string;

beforeAll(async () => {
  served = await serveFixturePage('store.html');
  session = await HostSession.start([], {}, undefined, MINI_BROWSER);
  await session.navigate(served.url);
  userAgent = await session.execute<string>('return navigator.userAgent');
  // A case that leaves a connection open can stall the ones after it: report what did run.
  const read = 'return window.storeCaseResults ?? { done: false, results: [] }';
  report = await session.waitFor<StoreCaseReport>(read, (value) => value.done, 120_000).catch(() => session!.execute<StoreCaseReport>(read));
}, 240_000);

afterAll(async () => {
  await session?.stop();
  await served?.close();
});

describe('document store on the WebKitGTK browser database', () => {
  it('ran every case in WebKitGTK', () => {
    expect(userAgent).toMatch(/AppleWebKit/);
    expect(userAgent).not.toMatch(/Chrome/);
    expect(report.results.map((result) => result.name)).toEqual(CASES);
  });

  it.each(CASES)('%s', (name) => {
    const result = report.results.find((item) => item.name === name);
    expect(result?.error).toBeUndefined();
    expect(result?.ok).toBe(true);
  });
});
