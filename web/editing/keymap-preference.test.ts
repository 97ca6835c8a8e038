import { describe, expect, it } from 'vitest';
import type { KeyValueStore } from './keymap-preference';
import { KEYMAP_KEY, readKeymapPreset, writeKeymapPreset } from './keymap-preference';

function store(initial?: string): KeyValueStore & { value: string | null } {
  return {
    value: initial ?? null,
    getItem() {
      return this.value;
    },
    setItem(_key, value) {
      this.value = value;
    },
  };
}

describe('key-binding preference', () => {
  it.each([
    [undefined, 'nodera-default'],
    ['{"preset":"standard-tab"}', 'standard-tab'],
    ['{"preset":"nodera-default"}', 'nodera-default'],
    ['{"preset":"other"}', 'nodera-default'],
    ['not json', 'nodera-default'],
    ['null', 'nodera-default'],
  ])('reads %j as %s', (raw, preset) => {
    expect(readKeymapPreset(store(raw))).toBe(preset);
  });

  it('writes under its key and reports refused storage', () => {
    const s = store();
    expect(writeKeymapPreset(s, 'standard-tab')).toBe(true);
    expect(s.value).toBe('{"preset":"standard-tab"}');
    expect(readKeymapPreset(s)).toBe('standard-tab');
    const full: KeyValueStore = {
      getItem: () => null,
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
    };
    expect(writeKeymapPreset(full, 'standard-tab')).toBe(false);
    expect(writeKeymapPreset(undefined, 'standard-tab')).toBe(false);
    expect(KEYMAP_KEY).toBe('nodera.keymap.v1');
  });
});
