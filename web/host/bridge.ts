// The page side of the host bridge. The host installs one frozen global before any of our scripts
// run; this module is the only code that touches it. In a plain browser there is no host and every
// caller takes its own fallback.

/** An event the host delivers: its name and payload. */
export interface HostEvent<T> {
  event: string;
  payload: T;
}

interface HostGlobal {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: HostEvent<unknown>) => void): () => void;
}

declare global {
  interface Window {
    __NODERA_HOST__?: HostGlobal;
  }
}

function hostGlobal(): HostGlobal | undefined {
  return typeof window === 'undefined' ? undefined : window.__NODERA_HOST__;
}

/** Whether the page runs inside the desktop host. */
export function hostAvailable(): boolean {
  return hostGlobal() !== undefined;
}

/** Thrown when a command is called in a page without a host. */
export class HostUnavailableError extends Error {
  constructor() {
    super('HOST_UNAVAILABLE');
    this.name = 'HostUnavailableError';
  }
}

/** Calls a host command; rejects with the host's error string, or HostUnavailableError without a host. */
export function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const host = hostGlobal();
  if (!host) return Promise.reject(new HostUnavailableError());
  return host.invoke(command, args) as Promise<T>;
}

/** Listens to a host event; returns the function that stops listening. No-op without a host. */
export function listen<T>(event: string, handler: (payload: T) => void): () => void {
  const host = hostGlobal();
  if (!host) return () => undefined;
  return host.listen(event, (e) => handler(e.payload as T));
}

/** The text of a host failure, whatever form it arrived in. */
export function hostErrorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}
