import { describe, expect, it } from 'vitest';
import { DocumentKernel } from './document-kernel';
import { THEME_PRESETS } from './theme-presets';

describe('theme presets', () => {
  it('are twelve, each with the 29 tokens and accepted by document.setTheme', () => {
    expect(THEME_PRESETS.map((p) => p.id)).toEqual([
      'moss-paper', 'night-desk', 'ink-draft', 'lecture', 'blueprint', 'chalkboard',
      'journal', 'whiteboard', 'briefing', 'high-contrast', 'review-marks', 'folio',
    ]);
    const k = DocumentKernel.createEmpty('d', '', 's', '', 'r', '');
    for (const preset of THEME_PRESETS) {
      expect(Object.keys(preset.tokens)).toHaveLength(29);
      expect(preset.tokens['node.color']).toBeUndefined();
      expect(preset.tokens['line.shape']).toBe('curve');
      expect(k.apply({ type: 'document.setTheme', theme: { id: preset.id, tokens: { ...preset.tokens } } })).toMatchObject({ ok: true });
      expect(k.toPortable().theme).toEqual({ id: preset.id, tokens: preset.tokens });
    }
  });
});
