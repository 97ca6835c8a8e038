// A small W3C WebDriver client for WebKitWebDriver: just the calls the real-window tests make.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';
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

export class WebDriverError extends Error {
  constructor(
    readonly error: string,
    message: string,
  ) {
    super(`${error}: ${message}`);
  }
}

export class HostSession {
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    readonly id: string,
    /** The host process the driver started (the newest one when the session began). */
    readonly pid: number,
  ) {}

  /** Starts the driver, which starts the host with automation allowed. */
  static async start(extraArgs: string[] = [], env: Record<string, string> = {}): Promise<HostSession> {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      stdio: ['ignore', 'ignore', 'pipe'],
      env: { ...process.env, ...env },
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
          alwaysMatch: { 'webkitgtk:browserOptions': { binary: HOST_BINARY, args: ['--automation', ...extraArgs] } },
        },
      }),
    });
    const body = (await response.json()) as { value: { sessionId?: string; error?: string; message?: string } };
    if (!body.value.sessionId) {
      driver.kill();
      throw new WebDriverError(body.value.error ?? 'session', body.value.message ?? 'no session');
    }
    const pid = Number(execFileSync('pgrep', ['-n', '-x', 'nodera'], { encoding: 'utf8' }).trim());
    return new HostSession(driver, base, body.value.sessionId, pid);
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

  title(): Promise<string> {
    return this.call('GET', '/title');
  }

  windowHandles(): Promise<string[]> {
    return this.call('GET', '/window/handles');
  }

  /** Runs a function body in the page; `arguments` holds `args`. */
  execute<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.call('POST', '/execute/sync', { script, args });
  }

  /** Runs an asynchronous function body; it ends by calling `arguments[arguments.length - 1](value)`. */
  executeAsync<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.call('POST', '/execute/async', { script, args });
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

  async waitFor<T>(script: string, accept: (value: T) => boolean, timeoutMs = 10_000): Promise<T> {
    const started = Date.now();
    for (;;) {
      const value = await this.execute<T>(script);
      if (accept(value)) return value;
      if (Date.now() - started > timeoutMs) throw new Error(`timed out waiting for: ${script}`);
      await sleep(100);
    }
  }

  async stop(): Promise<void> {
    try {
      await fetch(`${this.base}/session/${this.id}`, { method: 'DELETE' });
    } finally {
      this.driver.kill();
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
