// Shared by the Chromium editing benchmarks: a new title typed into the open title editor, then
// the frame in which the map's box shows it, less the editor's typing pause.

/** Milliseconds from the typed title to the frame showing it on the map, less `pauseMs`. */
export function mapTitleDrawn(page, pauseMs, round) {
  return page.evaluate(
    ({ pauseMs, round }) =>
      new Promise((done) => {
        const editor = document.querySelector('.title-editor');
        // The topic being edited is the selected one.
        const shown = () => document.querySelector('[data-view="mindmap"] [data-node-id][aria-selected="true"]')?.textContent;
        const before = shown();
        // A short title of its own each round, so that the map never shortens it.
        editor.value = `标题 ${round}`;
        const start = performance.now();
        editor.dispatchEvent(new InputEvent('input', { bubbles: true, data: String(round), inputType: 'insertText' }));
        const check = () => {
          // Long titles may be shortened on the map: any change of the box's text counts.
          if (shown() !== before) done(performance.now() - start - pauseMs);
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      }),
    { pauseMs, round },
  );
}
