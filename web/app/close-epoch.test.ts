import { describe, expect, it } from 'vitest';
import { newerCloseEpoch } from './close-epoch';

describe('newerCloseEpoch', () => {
  it.each([
    ['1', 0n, 1n],
    ['7', 6n, 7n],
    ['18446744073709551615', 3n, 18446744073709551615n],
    ['99999999999999999999', 0n, 99999999999999999999n], // 20 digits
    ['0', 0n, null],
    ['01', 0n, null],
    ['+1', 0n, null],
    ['-1', 0n, null],
    ['', 0n, null],
    ['1e3', 0n, null],
    ['100000000000000000000', 0n, null], // 21 digits
    ['5', 5n, null], // re-sent
    ['4', 5n, null], // older
    [5, 0n, null], // not a string
  ] as const)('%j after %s → %s', (text, last, expected) => {
    expect(newerCloseEpoch(text, last)).toBe(expected);
  });
});
