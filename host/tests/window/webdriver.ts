// A small W3C WebDriver client for WebKitWebDriver: just the calls the real-window tests make.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll } from 'vitest';

export const HOST_BINARY = fileURLToPath(new URL('../../../build/host/nodera', import.meta.url));

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Whether a process with this id still runs (one that ended but was not yet reaped does not). */
export function isRunning(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
    return stat[stat.lastIndexOf(')') + 2] !== 'Z';
  } catch {
    return false;
  }
}

/** Waits up to `timeoutMs` for a process to end; answers whether it did. */
export async function waitForExit(pid: number, timeoutMs = 30_000): Promise<boolean> {
  const started = Date.now();
  while (isRunning(pid)) {
    if (Date.now() - started > timeoutMs) return false;
    await sleep(100);
  }
  return true;
}

export class WebDriverError extends Error {
  constructor(
    readonly error: string,
    message: string,
  ) {
    super(`${error}: ${message}`);
  }
}

/** A fresh per-user profile: the configuration and cache folders one host run reads and writes. */
export interface Profile {
  /** Environment that points a host at this profile. */
  readonly env: { XDG_CONFIG_HOME: string; XDG_CACHE_HOME: string };
  /** The temporary folder holding both. */
  readonly root: string;
}

/** Makes a profile in a new temporary folder, so that no run shares the developer's or another test's. */
export function freshProfile(): Profile {
  const root = mkdtempSync(join(tmpdir(), 'nodera-profile-'));
  return { root, env: { XDG_CONFIG_HOME: join(root, 'config'), XDG_CACHE_HOME: join(root, 'cache') } };
}

/** Whether any live process (the driver, a host or a web view helper, which may outlive its host) runs on the profile. */
function profileInUse(profile: Profile): boolean {
  const marker = `\0XDG_CONFIG_HOME=${profile.env.XDG_CONFIG_HOME}\0`;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // A process that has ended but not been reaped shows an empty environment.
      if (`\0${readFileSync(`/proc/${entry}/environ`, 'latin1')}`.includes(marker)) return true;
    } catch {
      // It ended while the list was read, or belongs to someone else.
    }
  }
  return false;
}

/** Removes a profile once no process uses it any more. */
export async function removeProfile(profile: Profile, timeoutMs = 15_000): Promise<void> {
  const started = Date.now();
  while (profileInUse(profile) && Date.now() - started < timeoutMs) await sleep(100);
  rmSync(profile.root, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
}

export class HostSession {
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    readonly id: string,
    /** The host process the driver started (the newest one when the session began). */
    readonly pid: number,
    /** The profile the host serves; a second launch with its environment hands over to this host. */
    readonly profile: Profile,
    /** Whether the profile was made for this session, which then removes it when it stops. */
    private readonly ownsProfile: boolean,
  ) {}

  /**
   * Starts the driver, which starts the host with automation allowed, on a fresh profile of its own;
   * or on `shared`, which outlives the session (its maker removes it), so that a later session can
   * start the application again on what this one left behind. `binary` drives another WebKitGTK
   * browser instead, such as the engine's MiniBrowser.
   */
  static async start(extraArgs: string[] = [], env: Record<string, string> = {}, shared?: Profile, binary = HOST_BINARY): Promise<HostSession> {
    const port = await freePort();
    const profile = shared ?? freshProfile();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      stdio: ['ignore', 'ignore', 'pipe'],
      env: { ...process.env, ...profile.env, ...env },
    });
    const base = `http://127.0.0.1:${port}`;
    for (let attempt = 0; ; attempt++) {
      try {
        const status = await fetch(`${base}/status`);
        if (status.ok) break;
      } catch {
        if (attempt > 100) throw new Error('WebKitWebDriver did not start');
      }
      await sleep(100);
    }
    const response = await fetch(`${base}/session`, {
      method: 'POST',
      body: JSON.stringify({
        capabilities: {
          // Generous script time: a script that hands tens of MiB to the host takes long on a busy machine.
          alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation', ...extraArgs] }, timeouts: { script: 90_000 } },
        },
      }),
    });
    const body = (await response.json()) as { value: { sessionId?: string; error?: string; message?: string } };
    if (!body.value.sessionId) {
      driver.kill();
      if (!shared) await removeProfile(profile);
      throw new WebDriverError(body.value.error ?? 'session', body.value.message ?? 'no session');
    }
    const pid = Number(execFileSync('pgrep', ['-n', '-x', basename(binary)], { encoding: 'utf8' }).trim());
    return new HostSession(driver, base, body.value.sessionId, pid, profile, !shared);
  }

  private async call<T>(method: string, path: string, body?: unknown): Promise<T> {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = (await response.json()) as { value: T & { error?: string; message?: string } };
    if (!response.ok) throw new WebDriverError(json.value.error ?? String(response.status), json.value.message ?? '');
    return json.value;
  }

  url(): Promise<string> {
    return this.call('GET', '/url');
  }

  /** Loads `url` in the current window and waits for it to load. */
  navigate(url: string): Promise<null> {
    return this.call('POST', '/url', { url });
  }

  title(): Promise<string> {
    return this.call('GET', '/title');
  }

  windowHandles(): Promise<string[]> {
    return this.call('GET', '/window/handles');
  }

  /** WebDriver's Get Window Rect: the current window's outer position and size. */
  windowRect(): Promise<{ x: number; y: number; width: number; height: number }> {
    return this.call('GET', '/window/rect');
  }

  /** The handle of the window later commands talk to. */
  currentWindow(): Promise<string> {
    return this.call('GET', '/window');
  }

  /** Makes the window with `handle` the one later commands talk to. */
  switchToWindow(handle: string): Promise<null> {
    return this.call('POST', '/window', { handle });
  }

  /** WebDriver's New Window: the host opens another document window; answers its handle. */
  async newWindow(): Promise<string> {
    const created = await this.call<{ handle: string }>('POST', '/window/new', { type: 'window' });
    return created.handle;
  }

  /** Runs a function body in the page; `arguments` holds `args`. */
  execute<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.call('POST', '/execute/sync', { script, args });
  }

  /** Runs an asynchronous function body; it ends by calling `arguments[arguments.length - 1](value)`. */
  executeAsync<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.call('POST', '/execute/async', { script, args });
  }

  /** Clicks the first element the CSS selector finds, as a user would. */
  async click(selector: string): Promise<void> {
    const element = await this.call<Record<string, string>>('POST', '/element', { using: 'css selector', value: selector });
    await this.call('POST', `/element/${Object.values(element)[0]}/click`, {});
  }

  /** Presses and releases each key of `keys` in turn (WebDriver's key codes, e.g. "\uE007" for Enter, included). */
  async keys(keys: string): Promise<void> {
    const actions = [...keys].flatMap((value) => [
      { type: 'keyDown', value },
      { type: 'keyUp', value },
    ]);
    await this.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  /** Invokes a host command from the page; answers {ok, value} or {ok: false, error}. */
  invoke(command: string, args?: unknown): Promise<{ ok: true; value: unknown } | { ok: false; error: unknown }> {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__NODERA_HOST__.invoke(arguments[0], arguments[1]).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error }));`,
      [command, args],
    );
  }

  /** The titles of this host's visible native windows, for saying what was on screen when a wait failed. */
  windowTitles(): string[] {
    return this.nativeWindows('.').map((id) => {
      try {
        return execFileSync('xdotool', ['getwindowname', id], { encoding: 'utf8' }).trim();
      } catch {
        return '?';
      }
    });
  }

  /** This host's visible native windows whose title matches `name`, oldest first. */
  nativeWindows(name: string): string[] {
    try {
      return execFileSync('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(this.pid), '--name', name], { encoding: 'utf8' })
        .split('\n')
        .filter(Boolean)
        .sort((a, b) => Number(a) - Number(b));
    } catch {
      return [];
    }
  }

  /** Runs `script` until `accept` takes its value; the default wait allows for a page starting on a busy machine. */
  async waitFor<T>(script: string, accept: (value: T) => boolean, timeoutMs = 30_000): Promise<T> {
    const started = Date.now();
    for (;;) {
      const value = await this.execute<T>(script);
      if (accept(value)) return value;
      if (Date.now() - started > timeoutMs) throw new Error(`timed out waiting for: ${script} (last answer: ${JSON.stringify(value)?.slice(0, 300)})`);
      await sleep(100);
    }
  }

  async stop(): Promise<void> {
    try {
      await fetch(`${this.base}/session/${this.id}`, { method: 'DELETE' });
    } finally {
      this.driver.kill();
      // A host left with a native dialog open outlives its session; on the one shared display it
      // would keep the dialog in front of every later test.
      if (!(await waitForExit(this.pid, 5_000))) {
        try {
          process.kill(this.pid, 'SIGKILL');
        } catch {
          // Already gone.
        }
      }
      if (this.ownsProfile) await removeProfile(this.profile);
    }
  }
}

/**
 * One host for the tests of a file: started before them, stopped after them, with the application
 * page loaded.
 */
export function useHostSession(): () => HostSession {
  let session: HostSession | undefined;
  beforeAll(async () => {
    session = await HostSession.start();
    await session.waitFor<boolean>('return !!document.querySelector(".window-frame")', Boolean);
  });
  afterAll(async () => {
    await session?.stop();
  });
  return () => {
    if (!session) throw new Error('the host session has not started');
    return session;
  };
}
