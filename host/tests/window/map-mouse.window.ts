// The map by mouse in the real web view: the pointer moved by the X server (xdotool), not by the
// page. A topic dragged onto another becomes its child; a right-click opens the context menu,
// whose "添加外框" frames the topic.
import { execFileSync } from 'node:child_process';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { HostSession } from './webdriver';

let host: HostSession;

beforeAll(async () => {
  host = await HostSession.start();
  await host.execute('location.assign("?doc=new"); return null;');
  await host.waitFor<boolean>('return document.activeElement?.classList.contains("title-editor") ?? false', Boolean);
  // R with the children A and B, typed.
  await host.keys('R\uE007\uE004A\uE007\uE007B\uE007');
  await host.waitFor<number>(`return document.querySelectorAll('[data-view="mindmap"] [data-node-id]').length`, (n) => n === 3);
});

afterAll(async () => {
  await host?.stop();
});

function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8' });
}

/** Where page point (0, 0) is on the X screen: found by moving the real pointer and reading where the page saw it. */
async function pageOrigin(): Promise<{ x: number; y: number }> {
  const [window] = host.nativeWindows('.');
  if (!window) throw new Error('no native window');
  const geometry = Object.fromEntries(
    xdotool('getwindowgeometry', '--shell', window)
      .trim()
      .split('\n')
      .map((line) => line.split('=') as [string, string]),
  );
  const probe = { x: Number(geometry.X) + 200, y: Number(geometry.Y) + 200 };
  await host.execute('window.__seen = null; window.addEventListener("pointermove", (e) => (window.__seen = [e.clientX, e.clientY]), { once: true }); return null;');
  xdotool('mousemove', '--sync', String(probe.x), String(probe.y));
  xdotool('mousemove', '--sync', String(probe.x + 1), String(probe.y + 1));
  const seen = await host.waitFor<[number, number] | null>('return window.__seen', (value) => value !== null);
  const [cx, cy] = seen!;
  return { x: probe.x + 1 - cx, y: probe.y + 1 - cy };
}

/** The centre of the map topic titled `title`, in page coordinates. */
async function centreOf(title: string): Promise<{ x: number; y: number }> {
  return host.execute(
    `const el = [...document.querySelectorAll('[data-view="mindmap"] [data-node-id]')].find((e) => e.textContent.trim() === arguments[0]);
     const r = el.getBoundingClientRect();
     return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
    [title],
  );
}

const LEVEL_OF_B = `return [...document.querySelectorAll('[data-view="mindmap"] [data-node-id]')].find((e) => e.textContent.trim() === 'B')?.getAttribute('aria-level') ?? null`;

it('drags a topic onto another with the real pointer: it becomes that topic’s child', async () => {
  const origin = await pageOrigin();
  const [b, a] = [await centreOf('B'), await centreOf('A')];
  const at = (p: { x: number; y: number }, dx = 0, dy = 0) => [String(origin.x + p.x + dx), String(origin.y + p.y + dy)];
  xdotool('mousemove', '--sync', ...at(b));
  xdotool('mousedown', '1');
  for (let k = 1; k <= 6; k++) {
    xdotool('mousemove', '--sync', ...at({ x: Math.round(b.x + ((a.x - b.x) * k) / 6), y: Math.round(b.y + ((a.y - b.y) * k) / 6) }));
  }
  xdotool('mouseup', '1');
  expect(await host.waitFor<string | null>(LEVEL_OF_B, (level) => level === '3')).toBe('3');
});

it('opens the context menu by right-click and frames the topic with "添加外框"', async () => {
  const origin = await pageOrigin();
  const a = await centreOf('A');
  xdotool('mousemove', '--sync', String(origin.x + a.x), String(origin.y + a.y));
  xdotool('click', '3');
  await host.waitFor<boolean>(`return !!document.querySelector('[role="menu"] [data-command-id="group.addBoundary"]')`, Boolean);
  const item = await host.execute<{ x: number; y: number }>(
    `const r = document.querySelector('[role="menu"] [data-command-id="group.addBoundary"]').getBoundingClientRect();
     return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
  );
  xdotool('mousemove', '--sync', String(origin.x + item.x), String(origin.y + item.y));
  xdotool('click', '1');
  expect(await host.waitFor<number>(`return document.querySelectorAll('.map-boundary').length`, (n) => n === 1)).toBe(1);
});
