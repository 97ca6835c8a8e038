// Closing a document window in the desktop host: from the close request to the end of the process
// with nothing pending, and with one title edit still in the editor's typing pause on a
// 10,000-topic map (so the close flush applies it and saves it). The baseline, measured in the
// same run on the same map, is one ordinary save of such an edit, from the save's start to its
// commit; the close's own share is the pending close less the idle one. Needs a display (the bench
// script runs under xvfb-run).
import { it } from 'vitest';
import { HostSession, isRunning } from '../host/tests/window/webdriver';
import { percentile } from './measure';

const ROUNDS = 2;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const MAP_SHOWN = 'return !!document.querySelector(\'[data-view="mindmap"] [data-node-id]\')';

/** Milliseconds from asking the window to close until the host process has ended. */
async function closeToExit(session: HostSession, prepare = ''): Promise<number> {
  await session.execute(`${prepare}; setTimeout(() => window.__NODERA_HOST__.invoke('window.close'), 0); return null;`);
  const started = Date.now();
  while (isRunning(session.pid)) {
    if (Date.now() - started > 60_000) throw new Error('the host did not end');
    await sleep(2);
  }
  return Date.now() - started;
}

/** Opens the 10,000-topic map on the root's title editor, with its stored copy already written. */
async function largeMap(): Promise<HostSession> {
  const session = await HostSession.start();
  await session.waitFor<boolean>(MAP_SHOWN, Boolean, 60_000);
  await session.execute('location.assign("?doc=sample-generated-10000"); return null;');
  await session.waitFor<boolean>('return !!document.querySelector(\'[data-node-id="g-0"]\')', Boolean, 120_000);
  await session.click('[data-view="mindmap"] [data-node-id="g-0"]');
  await session.keys('\uE032');
  await session.execute(TYPE, ['first']);
  // After the typing pause the first save writes the sample's stored copy; the rounds start once it is committed.
  await sleep(500);
  await session.waitFor<string | null>('return document.querySelector(".workspace")?.getAttribute("data-save-state")', (state) => state === 'saved', 300_000);
  await sleep(500);
  return session;
}

/** Types a new title into the open title editor (the map takes it after the typing pause). */
const TYPE = `const editor = document.querySelector('.title-editor');
  editor.value = arguments[0];
  editor.dispatchEvent(new InputEvent('input', { bubbles: true, data: 'x', inputType: 'insertText' }));
  return null;`;

/** One ordinary save of a typed title: from the save's start to its commit, in page time. */
const ORDINARY_SAVE = `const done = arguments[arguments.length - 1];
  const state = () => document.querySelector('.workspace').getAttribute('data-save-state');
  const editor = document.querySelector('.title-editor');
  editor.value = arguments[0];
  editor.dispatchEvent(new InputEvent('input', { bubbles: true, data: 'x', inputType: 'insertText' }));
  let began = 0;
  const check = () => {
    if (!began && state() === 'saving') began = performance.now();
    if (began && state() === 'saved') return done(performance.now() - began);
    setTimeout(check, 0);
  };
  check();`;

it('close of a document window: nothing pending, and one pending edit on 10,000 topics against one ordinary save', async () => {
  const idle: number[] = [];
  for (let i = 0; i < ROUNDS; i++) {
    const session = await HostSession.start();
    await session.waitFor<boolean>(MAP_SHOWN, Boolean, 60_000);
    await sleep(500);
    idle.push(await closeToExit(session));
    await session.stop().catch(() => undefined);
  }
  const saves: number[] = [];
  const pending: number[] = [];
  for (let i = 0; i < ROUNDS; i++) {
    const session = await largeMap();
    for (let k = 0; k < 5; k++) saves.push(await session.executeAsync<number>(ORDINARY_SAVE, [`save ${i}-${k}`]));
    await sleep(300);
    pending.push(await closeToExit(session, TYPE.replace('arguments[0]', `'closing ${i}'`).replace('return null;', '')));
    await session.stop().catch(() => undefined);
  }
  const idleMedian = percentile(idle, 50);
  const saveMedian = percentile(saves, 50);
  const pendingMedian = percentile(pending, 50);
  const flush = Math.max(0, pendingMedian - idleMedian);
  console.log(
    `close request to process exit: nothing pending median ${idleMedian} ms (target under 1,000); ` +
      `one pending title edit on 10,000 topics median ${pendingMedian} ms, its flush share ${flush} ms; ` +
      `one ordinary save of such an edit median ${saveMedian.toFixed(1)} ms; ratio flush/save ${(flush / saveMedian).toFixed(2)} (target at most 1.5, flush under 200 ms)`,
  );
});
