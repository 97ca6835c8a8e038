// Named exclusive locks shared by the windows of the application. In a page they are the web
// view's lock manager, which every window of one profile shares; where it is missing (Node, an old
// engine) a lock of this process stands in, which serialises the callers that share it and no one
// else.

import { SerialChains } from './serial-chains';

/** Runs tasks while holding a named exclusive lock. */
export interface NamedLocks {
  /** Whether the locks also exclude the other windows of the application. */
  readonly spansWindows: boolean;
  /** Runs `task` once the lock `name` is free, holding it until the task settles. */
  request<T>(name: string, task: () => Promise<T>): Promise<T>;
}

/** Locks of this process only: callers sharing the object wait for each other, in call order. */
export function createInProcessLocks(): NamedLocks {
  const chains = new SerialChains();
  return { spansWindows: false, request: (name, task) => chains.run(name, task) };
}

/** The web view's lock manager, shared by every window of the profile. */
export function browserLocks(manager: LockManager): NamedLocks {
  return {
    spansWindows: true,
    // The lock manager's typing wraps the callback's promise once more; it resolves to the task's result.
    request: <T>(name: string, task: () => Promise<T>) => manager.request(name, () => task()) as unknown as Promise<T>,
  };
}

/** The web view's lock manager where there is one, else locks of this process. */
export function defaultNamedLocks(): NamedLocks {
  const manager = (globalThis as { navigator?: { locks?: LockManager } }).navigator?.locks;
  return manager ? browserLocks(manager) : createInProcessLocks();
}
