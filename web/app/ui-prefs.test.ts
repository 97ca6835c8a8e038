import { describe, expect, it } from 'vitest';
import { DEFAULT_UI_PREFS, effectiveDark, parseUiPrefs } from './ui-prefs';

describe('parseUiPrefs', () => {
  it.each([
    [null, DEFAULT_UI_PREFS],
    ['not json', DEFAULT_UI_PREFS],
    ['[1,2]', DEFAULT_UI_PREFS],
    ['{"theme":"dark","motion":"reduced","language":"en"}', { theme: 'dark', motion: 'reduced', language: 'en' }],
    ['{"theme":"DARK","motion":1,"language":"fr"}', DEFAULT_UI_PREFS],
    ['{"theme":"light"}', { ...DEFAULT_UI_PREFS, theme: 'light' }],
  ])('%s', (text, prefs) => {
    expect(parseUiPrefs(text)).toEqual(prefs);
  });
});

describe('effectiveDark', () => {
  it('follows the system only when the preference says so', () => {
    expect(effectiveDark({ ...DEFAULT_UI_PREFS, theme: 'system' }, true)).toBe(true);
    expect(effectiveDark({ ...DEFAULT_UI_PREFS, theme: 'light' }, true)).toBe(false);
    expect(effectiveDark({ ...DEFAULT_UI_PREFS, theme: 'dark' }, false)).toBe(true);
  });
});
