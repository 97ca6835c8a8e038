import { describe, expect, it } from 'vitest';
import { CloseFlush, type CloseHost, type ClosePage } from './close-flush';

interface Options {
  acknowledge?: boolean | 'throw';
  flushed?: boolean;
  composing?: boolean;
  /** Input that arrives while the page flushes. */
  typedDuringFlush?: number;
  confirmFails?: boolean;
  /** Holds the first flush until it settles. */
  gate?: Promise<void>;
}

/** A host and a page that write down what the close flush did. */
function harness(options: Options = {}) {
  const log: string[] = [];
  let inputs = 0;
  const host: CloseHost = {
    beginCloseFlush: async (epoch) => {
      log.push(`begin ${epoch}`);
      if (options.acknowledge === 'throw') throw 'bridge';
      return options.acknowledge ?? true;
    },
    confirmClose: async (epoch) => {
      log.push(`confirm ${epoch}`);
      if (options.confirmFails) throw 'MAIN_WINDOW_MISSING';
      return null;
    },
    closeFlushFailed: async (epoch) => {
      log.push(`failed ${epoch}`);
      return null;
    },
  };
  const page: ClosePage = {
    block: () => log.push('block'),
    unblock: () => log.push('unblock'),
    composing: () => options.composing ?? false,
    inputCount: () => inputs,
    flush: async (withFlushers) => {
      log.push(withFlushers ? 'flush' : 'flush saves only');
      const gate = options.gate;
      options.gate = undefined;
      await gate;
      inputs += options.typedDuringFlush ?? 0;
      if (options.flushed === undefined) return true;
      return options.flushed;
    },
  };
  return { log, flush: new CloseFlush(host, page) };
}

describe('CloseFlush', () => {
  it.each([
    ['everything saved: confirms', {}, ['block', 'begin 1', 'flush', 'confirm 1']],
    ['the flush failed', { flushed: false }, ['block', 'begin 1', 'flush', 'failed 1']],
    ['a key typed during the flush', { typedDuringFlush: 1 }, ['block', 'begin 1', 'flush', 'failed 1']],
    ['a composition runs: saves still flushed, answer failed', { composing: true }, ['block', 'begin 1', 'flush saves only', 'failed 1']],
    ['the host no longer waits', { acknowledge: false }, ['block', 'begin 1', 'unblock']],
    ['the acknowledgement fails', { acknowledge: 'throw' as const }, ['block', 'begin 1', 'unblock']],
    ['the close action failed', { confirmFails: true }, ['block', 'begin 1', 'flush', 'confirm 1', 'failed 1']],
  ] satisfies [string, Options, string[]][])('%s', async (_name, options, expected) => {
    const { log, flush } = harness(options);
    await flush.beforeClose('1');
    expect(log).toEqual(expected);
  });

  it('ignores epochs that are malformed or not newer than the last one seen', async () => {
    const { log, flush } = harness();
    await flush.beforeClose('3');
    log.length = 0;
    for (const epoch of ['3', '2', '0', '03', '123456789012345678901', 4]) await flush.beforeClose(epoch);
    expect(log).toEqual([]);
    await flush.beforeClose('4');
    expect(log).toEqual(['begin 4', 'flush', 'confirm 4']);
  });

  it('gives the page back on a cancel naming the current epoch only', async () => {
    const { log, flush } = harness({ flushed: false });
    await flush.beforeClose('5');
    expect(flush.closing).toBe(true);
    flush.cancelled('4');
    flush.cancelled(5);
    expect(flush.closing).toBe(true);
    flush.cancelled('5');
    expect(flush.closing).toBe(false);
    expect(log.at(-1)).toBe('unblock');
  });

  it('handles announcements one after another and answers only the newest of those waiting', async () => {
    let release!: () => void;
    const { log, flush } = harness({ gate: new Promise<void>((resolve) => (release = resolve)) });
    const first = flush.beforeClose('1');
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(log).toEqual(['block', 'begin 1', 'flush']);
    // Two more arrive while the first still flushes: only the newest of them is handled after it.
    const second = flush.beforeClose('2');
    const third = flush.beforeClose('3');
    release();
    await Promise.all([first, second, third]);
    expect(log).toEqual(['block', 'begin 1', 'flush', 'confirm 1', 'begin 3', 'flush', 'confirm 3']);
  });
});
