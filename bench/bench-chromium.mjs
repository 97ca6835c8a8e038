// How the browser benchmarks start Chromium and read a document's first complete frame.

/** Debian's Chromium, headless, without the background work that would disturb the figures. */
export const BENCH_CHROMIUM = {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
};

/**
 * Waits for the first complete frame of the map just opened (two animation frames after its topics
 * are in the DOM) and answers its time from the page's start, from the document's opening and from
 * the canvas's start, in milliseconds.
 */
export async function firstCompleteFrame(page) {
  await page.waitForSelector('[data-view="mindmap"] [data-node-id]', { timeout: 120_000 });
  return page.evaluate(
    () =>
      new Promise((done) =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            const now = performance.now();
            const mark = (name) => performance.getEntriesByName(name)[0].startTime;
            done({ fromLoad: now, fromOpen: now - mark('nodera:document-open'), canvas: now - mark('nodera:canvas-start') });
          }),
        ),
      ),
  );
}
