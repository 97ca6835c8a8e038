import { describe, expect, it } from 'vitest';
import { chooseThemePreset, presetSwatch, themeWithLineShape } from './style-picker';
import { THEME_PRESETS } from './theme-presets';
import type { Theme } from './types';

describe('style picker', () => {
  const moss = THEME_PRESETS[0]!;

  it('keeps the current line shape, sends nothing when the theme would not change', () => {
    const current: Theme = { id: 'mine', tokens: { 'line.shape': 'orthogonal' } };
    const choice = chooseThemePreset(current, 'moss-paper');
    expect(choice.send && choice.theme?.tokens['line.shape']).toBe('orthogonal');
    if (!choice.send || !choice.theme) throw new Error('expected a theme');
    expect(chooseThemePreset(choice.theme, 'moss-paper')).toEqual({ send: false });
    expect(chooseThemePreset(choice.theme, null)).toEqual({ send: true, theme: null });
    expect(chooseThemePreset(undefined, null)).toEqual({ send: false });
  });

  it('sets the line shape on the current tokens or a custom theme', () => {
    expect(themeWithLineShape(undefined, 'straight')).toEqual({ id: 'custom', tokens: { 'line.shape': 'straight' } });
    const theme = themeWithLineShape({ id: moss.id, tokens: moss.tokens }, 'orthogonal');
    expect(theme.id).toBe('moss-paper');
    expect(theme.tokens).toEqual({ ...moss.tokens, 'line.shape': 'orthogonal' });
  });

  it('builds the preview swatch; an underline label gets a 2px bottom line', () => {
    const folio = THEME_PRESETS.find((p) => p.id === 'folio')!;
    expect(presetSwatch(folio.tokens)).toMatchObject({ labelBorderWidth: '0 0 2px', labelRadius: 0, borderStyle: 'none' });
    expect(presetSwatch(moss.tokens)).toMatchObject({ labelBorderWidth: '1px', labelRadius: 999, border: '#8aa58a', canvas: '#f6f7f2' });
  });
});
