// The editor against two open-source web mind-map editors (mind-elixir and simple-mind-map, each
// driven only through its own public API) on the same generated trees of 1,000 and 10,000 topics,
// in the same Chromium and the same run: load to the first frame (from navigation), add a child,
// edit a title, and pan, each to the next frame. Our figures come from the built application
// (`make bench` builds it first). Prints medians and our ratio to each peer; never fails on a time.
import { existsSync } from 'node:fs';
import type { Server } from 'node:http';
import { it } from 'vitest';
import { openBenchPage } from './chromium-page';
// @ts-expect-error -- a plain ES module without type declarations
import { createChild, open, typeCharacters } from './editor-steps.mjs';
import { median } from './measure';
// @ts-expect-error -- a plain ES module without type declarations
import { startStaticServer } from '../scripts/serve.mjs';
import type { Page } from 'playwright-core';

const SIZES = [1_000, 10_000];
/** Loads per size: a 10,000-topic load takes minutes in one of the peers. */
const loadsFor = (n: number) => (n >= 10_000 ? 1 : 3);
const STEPS = 10;
const PEERS = ['mind-elixir', 'simple-mind-map'] as const;
type Figures = { load: number; addChild: number; editTitle: number; pan: number };

/** One wheel step over the map's centre, as a touchpad pan sends it, to the next frame. */
const wheelPan = (page: Page) =>
  page.evaluate(
    () =>
      new Promise<number>((done) => {
        const started = performance.now();
        document.elementFromPoint(640, 400)!.dispatchEvent(new WheelEvent('wheel', { deltaX: 40, deltaY: 25, clientX: 640, clientY: 400, bubbles: true, cancelable: true }));
        requestAnimationFrame(() => done(performance.now() - started));
      }),
  );

async function ours(page: Page, base: string, n: number): Promise<Figures> {
  // A page behind another gets one frame a second: each side is measured in front.
  await page.bringToFront();
  const loads: number[] = [];
  for (let i = 0; i < loadsFor(n); i++) {
    await page.goto(new URL(`?doc=sample-generated-${n}`, base).href);
    await page.waitForSelector('[data-view="mindmap"] [data-node-id="g-0"]', { timeout: 300_000 });
    loads.push(await page.evaluate(() => new Promise<number>((done) => requestAnimationFrame(() => done(performance.now())))));
  }
  await open(page, base, n);
  const adds: number[] = [];
  for (let i = 0; i < STEPS; i++) {
    adds.push((await createChild(page)) as number);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => (document.querySelector('.title-editor') as HTMLElement).style.display === 'none');
  }
  await page.keyboard.press('F2');
  await page.waitForSelector('.title-editor:focus');
  const edits = ((await typeCharacters(page, STEPS)) as { frame: number[] }).frame;
  await page.keyboard.press('Escape');
  const pans: number[] = [];
  for (let i = 0; i < STEPS * 2; i++) pans.push(await wheelPan(page));
  return { load: median(loads), addChild: median(adds), editTitle: median(edits), pan: median(pans) };
}

async function peer(page: Page, name: string, n: number): Promise<Figures> {
  const call = (step: string, arg?: unknown) =>
    page.evaluate(
      ([name, step, arg]) => {
        const w = window as unknown as { peers: Record<string, () => unknown>; current?: Record<string, (arg?: unknown) => Promise<number>> };
        if (step === 'load') w.current = w.peers[name as string]!() as Record<string, (arg?: unknown) => Promise<number>>;
        return w.current![step as string]!(arg);
      },
      [name, step, arg] as const,
    );
  await page.bringToFront();
  const loads: number[] = [];
  for (let i = 0; i < loadsFor(n); i++) {
    await page.reload();
    await page.waitForFunction(() => 'peers' in window);
    loads.push(await call('load', n));
  }
  const adds: number[] = [];
  for (let i = 0; i < STEPS; i++) adds.push(await call('addChild'));
  const edits: number[] = [];
  for (let i = 0; i < STEPS; i++) edits.push(await call('editTitle', `标题 ${i}`));
  const pans: number[] = [];
  for (let i = 0; i < STEPS * 2; i++) pans.push(await call('pan'));
  return { load: median(loads), addChild: median(adds), editTitle: median(edits), pan: median(pans) };
}

const line = (name: string, f: Figures) =>
  `${name.padEnd(16)} load ${f.load.toFixed(0)} ms, add a child ${f.addChild.toFixed(1)} ms, edit a title ${f.editTitle.toFixed(1)} ms, pan ${f.pan.toFixed(1)} ms`;

it('the editor against mind-elixir and simple-mind-map on 1,000 and 10,000 topics', async () => {
  const built = new URL('../build/web/index.html', import.meta.url);
  if (!existsSync(built)) throw new Error('build/web is missing: run `make bench` (or `npm run build`) first');
  const bench = await openBenchPage(new URL('./peers-page/', import.meta.url));
  const { server, url } = (await startStaticServer()) as { server: Server; url: string };
  try {
    const editor = await bench.context.newPage();
    await editor.setViewportSize({ width: 1280, height: 800 });
    for (const n of SIZES) {
      const mine = await ours(editor, url, n);
      console.log(`${n} topics\n  ${line('this editor', mine)}`);
      for (const name of PEERS) {
        const theirs = await peer(bench.page, name, n);
        const ratio = (k: keyof Figures) => (mine[k] / theirs[k]).toFixed(2);
        console.log(`  ${line(name, theirs)}\n    ours / theirs: load ${ratio('load')}, add ${ratio('addChild')}, edit ${ratio('editTitle')}, pan ${ratio('pan')}`);
      }
    }
  } finally {
    await bench.close();
    await new Promise<void>((resolve) => server.close(() => resolve()));
  }
}, 1_800_000);
