import { afterAll, expect, it } from 'vitest';
import { HostSession } from './webdriver';

const sessions: HostSession[] = [];

afterAll(async () => {
  await Promise.all(sessions.map((s) => s.stop()));
});

it('a second launch is an independent process with its own main window', async () => {
  sessions.push(await HostSession.start());
  sessions.push(await HostSession.start());
  for (const session of sessions) {
    await session.waitFor<boolean>('return !!document.querySelector(".window-frame")', Boolean);
    expect(await session.url()).toBe('app://localhost/index.html');
    expect(await session.invoke('platform_info')).toMatchObject({ ok: true });
  }
});
