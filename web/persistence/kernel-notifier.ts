// The CRDT kernel's listeners and the events held back for them: a write either tells its
// listeners at once or queues the event until the owner flushes.

import type { KernelState } from './kernel-state';
import type { LoroKernelEvent, LoroKernelListener } from './kernel-types';

/** Delivers a kernel's change events; silent while the kernel replays its journal. */
export class KernelNotifier {
  private readonly listeners = new Set<LoroKernelListener>();
  private queued: LoroKernelEvent[] = [];

  constructor(private readonly state: KernelState) {}

  /** Adds a listener; the answer removes it. */
  subscribe(listener: LoroKernelListener): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  /** Tells the listeners now (`notify`) or keeps the event for `flush`. */
  emit(event: LoroKernelEvent, notify: boolean): void {
    if (this.state.replaying) return;
    if (notify) this.deliver(event);
    else this.queued.push(event);
  }

  /** Delivers the events kept back, oldest first. */
  flush(): void {
    const events = this.queued;
    this.queued = [];
    for (const event of events) this.deliver(event);
  }

  /** Forgets listeners and kept events. */
  clear(): void {
    this.listeners.clear();
    this.queued = [];
  }

  private deliver(event: LoroKernelEvent): void {
    for (const listener of [...this.listeners]) {
      try {
        listener(event);
      } catch (error) {
        // A faulty listener must not undo an applied change nor starve the others.
        queueMicrotask(() => {
          throw error;
        });
      }
    }
  }
}
