// Steps on the editor's own page shared by the browser benchmarks: open a generated map with its
// root selected, Tab to a new topic drawn in its title editor, and typed characters to the next frame.

/** Opens "sample-generated-<n>" and selects its root. */
export async function open(page, base, n) {
  await page.goto(new URL(`?doc=sample-generated-${n}`, base).href);
  await page.waitForSelector('[data-view="mindmap"] [data-node-id="g-0"]', { timeout: 300_000 });
  await page.locator('[data-view="mindmap"] [data-node-id="g-0"]').click();
}

/** Tab on the selected root, then wait for the frame that shows the new topic being edited. */
export async function createChild(page) {
  return page.evaluate(
    () =>
      new Promise((done) => {
        const before = new Set([...document.querySelectorAll('[data-view="mindmap"] [data-node-id]')].map((e) => e.getAttribute('data-node-id')));
        const start = performance.now();
        document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', code: 'Tab', bubbles: true, cancelable: true }));
        const check = () => {
          const editor = document.querySelector('.title-editor');
          const fresh = [...document.querySelectorAll('[data-view="mindmap"] [data-node-id]')].some((e) => !before.has(e.getAttribute('data-node-id')));
          if (fresh && editor && document.activeElement === editor && editor.style.display !== 'none') done(performance.now() - start);
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      }),
  );
}

/**
 * Types `count` characters into the open title editor. Answers, per character, its time to the next
 * frame (`frame`, which includes waiting for the frame to come) and the main-thread work the input
 * caused before that: the input handler and the renders it queued as microtasks (`work`).
 */
export async function typeCharacters(page, count) {
  return page.evaluate(
    (count) =>
      new Promise((done) => {
        const editor = document.querySelector('.title-editor');
        const frame = [];
        const work = [];
        let i = 0;
        const step = () => {
          if (i === count) return done({ frame, work });
          const start = performance.now();
          editor.value += 'a';
          editor.dispatchEvent(new InputEvent('input', { bubbles: true, data: 'a', inputType: 'insertText' }));
          // A microtask queued now runs after the ones the input queued (renders included).
          queueMicrotask(() => work.push(performance.now() - start));
          requestAnimationFrame(() => {
            frame.push(performance.now() - start);
            i += 1;
            setTimeout(step, 0);
          });
        };
        step();
      }),
    count,
  );
}
