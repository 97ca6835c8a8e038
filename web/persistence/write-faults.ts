// A seam for tests that must prove a write failing half-way leaves the CRDT as it was: a failure
// armed for one kernel and one stage is thrown once when the kernel reaches that stage.

/** Where in a write a fault can be armed. */
export type WriteStage = 'after-structure' | 'after-content';

const armed = new WeakMap<object, WriteStage>();

/** Arms a failure for `kernel`'s next write that reaches `stage`. */
export function injectWriteFault(kernel: object, stage: WriteStage): void {
  armed.set(kernel, stage);
}

/** Called by the kernel at each stage; throws when a fault is armed there. */
export function passWriteStage(kernel: object, stage: WriteStage): void {
  if (armed.get(kernel) !== stage) return;
  armed.delete(kernel);
  throw new Error(`injected failure at ${stage}`);
}
