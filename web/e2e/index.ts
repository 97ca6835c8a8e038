// What the browser tests share with the real-window tests: building and serving a fixture page,
// and the store page's cases and report.

export { serveFixturePage } from './harness';
/** A fixture page served on 127.0.0.1. */
export type { ServedFixture } from './harness';
export { indexedDBCases } from './fixtures/indexeddb-cases';
/** What the store page reports once its cases have run. */
export type { StoreCaseReport } from './fixtures/store-page';
