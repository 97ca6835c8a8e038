import { describe, expect, it } from 'vitest';
import { useHostSession } from './webdriver';

const session = useHostSession();

describe('embedded front end', () => {
  it('loads the application page from the application origin', async () => {
    expect(await session().url()).toBe('app://localhost/index.html');
    expect(await session().title()).toMatch(/(^| — )青藤思维图$/);
    const labels = await session().execute<string[]>(
      'return [...document.querySelectorAll("[role=group][aria-label=窗口] button")].map((b) => b.getAttribute("aria-label"))',
    );
    expect(labels).toEqual(['最小化', '最大化', '关闭']);
  });

  it('serves assets with their MIME type and the content security policy', async () => {
    const headers = await session().executeAsync<{ csp: string | null; type: string | null; status: number }>(
      `const done = arguments[arguments.length - 1];
       fetch('/index.html').then((r) => done({ csp: r.headers.get('content-security-policy'), type: r.headers.get('content-type'), status: r.status }));`,
    );
    expect(headers.status).toBe(200);
    expect(headers.type).toBe('text/html; charset=utf-8');
    expect(headers.csp).toMatch(/script-src 'self' 'wasm-unsafe-eval' 'sha256-[A-Za-z0-9+/]{43}='/);
    const missing = await session().executeAsync<number>(
      `const done = arguments[arguments.length - 1]; fetch('/no-such-file.js').then((r) => done(r.status));`,
    );
    expect(missing).toBe(404);
  });

  it('does not run an inline script that the policy does not name', async () => {
    const outcome = await session().executeAsync<{ ran: boolean; violation: string | null }>(
      `const done = arguments[arguments.length - 1];
       let violation = null;
       document.addEventListener('securitypolicyviolation', (e) => { violation = e.violatedDirective; });
       const script = document.createElement('script');
       script.textContent = 'window.__injected = true;';
       document.head.appendChild(script);
       setTimeout(() => done({ ran: window.__injected === true, violation }), 200);`,
    );
    expect(outcome.ran).toBe(false);
    expect(outcome.violation).toMatch(/^script-src/);
  });

  it('refuses to navigate away from the application origin', async () => {
    await session().execute('window.location.href = "https://example.com/"; return null;');
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(await session().url()).toBe('app://localhost/index.html');
    expect(await session().execute<boolean>('return !!document.querySelector(".window-frame")')).toBe(true);
  });
});

describe('bridge', () => {
  it('answers platform_info with the record in its key order', async () => {
    const result = await session().invoke('platform_info');
    expect(result.ok).toBe(true);
    const value = (result as { value: Record<string, unknown> }).value;
    // Key order as the page sees it (the driver's own transport does not keep it).
    const keys = await session().executeAsync<string>(
      `const done = arguments[arguments.length - 1];
       window.__NODERA_HOST__.invoke('platform_info').then((v) => done(Object.keys(v).join(',')));`,
    );
    expect(keys).toBe('shell,product,os,arch,offlineCapable,signing');
    expect(value).toMatchObject({ product: '青藤思维图 Ideaweft', os: 'linux', offlineCapable: true, signing: 'unsigned' });
    expect(value.arch).toBe(process.arch === 'x64' ? 'x86_64' : 'aarch64');
  });

  it('rejects unknown commands, mistyped arguments and unauthenticated requests with plain strings', async () => {
    expect(await session().invoke('no_such_command')).toEqual({ ok: false, error: 'command no_such_command not found' });
    expect(await session().invoke('sync_window_chrome_theme', { dark: 'yes' })).toEqual({
      ok: false,
      error: 'invalid args `dark` for command `sync_window_chrome_theme`: expected a boolean, got a string',
    });
    expect(await session().invoke('sync_window_chrome_theme', {})).toEqual({
      ok: false,
      error: 'command sync_window_chrome_theme missing required key dark',
    });
    expect(await session().invoke('open_external_url', { url: 'javascript:alert(1)' })).toEqual({
      ok: false,
      error: 'URL_SCHEME_NOT_ALLOWED',
    });
    const forged = await session().executeAsync<unknown>(
      `const done = arguments[arguments.length - 1];
       window.webkit.messageHandlers.nodera.postMessage({ key: 'guess', command: 'platform_info', args: {} })
         .then((v) => done({ ok: true, v }), (e) => done({ ok: false, e: String(e && e.message ? e.message : e) }));`,
    );
    expect(forged).toEqual({ ok: false, e: 'bridge: request not authenticated' });
  });

  it('accepts the commands that have no effect on this desktop', async () => {
    expect(await session().invoke('set_document_edited', { edited: true })).toEqual({ ok: true, value: null });
    expect(await session().invoke('trigger_haptic', { kind: 'alignment' })).toEqual({ ok: true, value: null });
    expect(await session().invoke('sync_window_chrome_theme', { dark: true })).toEqual({ ok: true, value: null });
  });

  it('checks every element of the recent documents before keeping any', async () => {
    expect(await session().invoke('sync_recent_documents', { entries: [{ id: 1, title: 'x' }] })).toEqual({
      ok: false,
      error: 'invalid args `entries` for command `sync_recent_documents`: element 0 expected {id: string, title: string} or [string, string], got an object',
    });
    expect(await session().invoke('sync_recent_documents', { entries: [['a', 'b']] })).toEqual({ ok: true, value: null });
  });

  it('keeps the bridge global frozen', async () => {
    const frozen = await session().execute<boolean>(
      `try { window.__NODERA_HOST__ = null; } catch (e) {}
       return Object.isFrozen(window.__NODERA_HOST__) && typeof window.__NODERA_HOST__.invoke === 'function';`,
    );
    expect(frozen).toBe(true);
  });
});

describe('settings window', () => {
  it('opens one window for two quick calls and sends the section to the open one', async () => {
    const outcome = await session().executeAsync<{ results: unknown[]; sections: string[] }>(
      `const done = arguments[arguments.length - 1];
       const sections = [];
       window.__NODERA_HOST__.listen('nodera://settings-section', (e) => sections.push(e.payload));
       const invoke = window.__NODERA_HOST__.invoke;
       Promise.all([invoke('open_settings_window', { section: 'storage', dark: null, language: null }),
                    invoke('open_settings_window', { section: 'Updates', dark: false, language: 'en' })])
         .then((results) => setTimeout(() => done({ results, sections }), 300));`,
    );
    expect(outcome.results).toEqual([null, null]);
    // The second call found the window open: it focused it and named the normalised section.
    expect(outcome.sections).toEqual(['general']);
  });
});
