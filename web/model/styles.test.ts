import { describe, expect, it } from 'vitest';
import { branchColourSlot } from './branch-colour';
import { DocumentKernel } from './document-kernel';
import { contrastingText, screenPalette } from './screen-palette';
import { chooseThemePreset, presetSwatch, themeWithLineShape } from './style-picker';
import { STYLE_KEYS, readColour, readEnum, readWidth, styleValueError } from './style-keys';
import { resolveConnectorLook, resolveRelationLook, resolveTopicLook, topicCornerRadius } from './style-resolution';
import { THEME_PRESETS } from './theme-presets';
import type { Theme } from './types';

describe('styleValueError', () => {
  it.each<[string, unknown, string | null]>([
    ['canvas.background', '#a0B0c0', null],
    ['canvas.background', '#abc', 'canvas.background 必须是 #RRGGBB'],
    ['node.color', '#12345678', 'node.color 必须是 #RRGGBB'],
    ['line.width', '1px', null],
    ['line.width', '1.5px', null],
    ['line.width', '2.25px', null],
    ['line.width', '4.00px', null],
    ['node.border.width', '4.1px', 'node.border.width 必须是 1px 到 4px'],
    ['node.border.width', '0.9px', 'node.border.width 必须是 1px 到 4px'],
    ['node.border.width', '0.5px', 'node.border.width 必须是 1px 到 4px'],
    ['node.border.width', '4.5px', 'node.border.width 必须是 1px 到 4px'],
    ['relation.line.width', '2.125px', 'relation.line.width 必须是 1px 到 4px'],
    ['relation.line.width', '2 px', 'relation.line.width 必须是 1px 到 4px'],
    ['line.style', 'wavy', 'line.style 只能是 solid、dashed、dotted'],
    ['node.border.style', 'none', null],
    ['relation.label.style', 'box', 'relation.label.style 只能是 pill、plain、tag、underline'],
    ['line.shape', 'orthogonal', null],
    ['line.color', '#000000', '不支持的图面样式项 line.color'],
    ['constructor', '#000000', '不支持的图面样式项 constructor'],
    ['canvas.background', 3, '图面样式的取值必须是字符串'],
  ])('%s = %j', (key, value, expected) => {
    expect(styleValueError(key, value)).toBe(expected);
  });

  it('has 30 keys', () => {
    expect(new Set(STYLE_KEYS).size).toBe(30);
  });
});

describe('readers', () => {
  const tokens = { 'line.width': '2.25px', 'node.text': '#abc', 'line.style': 'dotted', 'toString': '#000000' };
  it('read valid tokens and ignore the rest', () => {
    expect(readWidth(tokens, 'line.width')).toBe(2.25);
    expect(readColour(tokens, 'node.text')).toBeUndefined();
    expect(readEnum(tokens, 'line.style')).toBe('dotted');
    expect(readEnum(tokens, 'relation.line.style')).toBeUndefined();
    expect(readColour({}, 'toString')).toBeUndefined();
    expect(readColour({}, 'node.text')).toBeUndefined();
  });
});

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

describe('document.setTheme', () => {
  const apply = (theme: unknown) => {
    const k = DocumentKernel.createEmpty('d', '', 's', '', 'r', '');
    const outcome = k.apply({ type: 'document.setTheme', theme: theme as Theme });
    return outcome.ok ? 'ok' : outcome.message;
  };
  const thirty = Object.fromEntries(STYLE_KEYS.map((key) => [key, key.endsWith('width') ? '2px' : '#000000']));
  for (const key of ['line.shape', 'line.style', 'relation.line.style', 'node.border.style', 'relation.label.style']) {
    thirty[key] = key === 'line.shape' ? 'curve' : key === 'relation.label.style' ? 'pill' : 'solid';
  }

  it.each<[string, unknown, string]>([
    ['thirty valid tokens', { id: 'custom', tokens: thirty }, 'ok'],
    ['thirty-one tokens', { id: 'custom', tokens: { ...thirty, extra: '#000000' } }, '图面样式项过多'],
    ['not an object', 'moss', '图面样式无效'],
    ['an unsaved field', { id: 'a', tokens: {}, name: 'x' }, '图面样式含有不能保存的字段'],
    ['a bad id', { id: '-a', tokens: {} }, '图面样式编号无效'],
    ['a long id', { id: 'a'.repeat(65), tokens: {} }, '图面样式编号无效'],
    ['no tokens', { id: 'a' }, '图面样式缺少颜色'],
    ['a bad token', { id: 'a', tokens: { 'line.width': '5px' } }, 'line.width 必须是 1px 到 4px'],
    ['bad extensions', { id: 'a', tokens: {}, extensions: { nodot: 1 } }, '图面样式的扩展键名 nodot 无效'],
    ['extensions not an object', { id: 'a', tokens: {}, extensions: [] }, '图面样式的扩展字段无效'],
  ])('%s', (_name, theme, expected) => {
    expect(apply(theme)).toBe(expected);
  });
});

describe('resolution', () => {
  it('draws topic text in node.color when it is the only token, defaults elsewhere', () => {
    const theme = { tokens: { 'node.color': '#102030' } };
    expect(resolveTopicLook(theme, undefined, false)).toEqual({
      background: '#E8F2ED',
      text: '#102030',
      bold: false,
      frame: { colour: '#102030', width: 1, dash: [] },
    });
    const palette = screenPalette(theme);
    expect(palette['--map-node-text']).toBe('#102030');
    expect(palette['--map-canvas']).toBe('#FAFBF8');
    expect(palette['--map-node-surface']).toBe('#E8F2ED');
    expect(palette['--map-relation']).toBe('#5F6F67');
    expect(palette['--map-branch-3']).toBe('#71947F');
  });

  it('puts the node style first, then root tokens, then topic tokens', () => {
    const theme = { tokens: { 'root.surface': '#111111', 'node.surface': '#222222', 'node.text': '#333333', 'node.border': '#444444', 'root.text': 'bad' } };
    expect(resolveTopicLook(theme, undefined, true)).toMatchObject({ background: '#111111', text: '#333333', frame: { colour: '#111111' } });
    expect(resolveTopicLook(theme, { color: '#ABCDEF', fontWeight: 'bold' }, true)).toMatchObject({ text: '#ABCDEF', bold: true, frame: { colour: '#ABCDEF' } });
    expect(resolveTopicLook(theme, undefined, false)).toMatchObject({ background: '#222222', frame: { colour: '#444444' } });
    expect([topicCornerRadius({ shape: 'pill' }, 80, 30), topicCornerRadius({ shape: 'rect' }, 80, 30), topicCornerRadius(undefined, 80, 30)]).toEqual([15, 3, 8]);
  });

  it.each<[Record<string, string>, unknown]>([
    [{ 'node.border.style': 'none', 'node.border.width': '3px' }, { width: 0, dash: [] }],
    [{ 'node.border.style': 'double', 'node.border.width': '4px' }, { width: 1, doubleInset: 3 }],
    [{ 'node.border.style': 'double' }, { width: 1, doubleInset: 2 }],
    [{ 'node.border.style': 'dashed', 'node.border.width': '2.5px' }, { width: 2.5, dash: [6, 4] }],
  ])('topic frame for %j', (tokens, frame) => {
    expect(resolveTopicLook({ tokens }, undefined, false).frame).toMatchObject(frame as object);
  });

  it('gives frame width 0px on screen for a "none" border', () => {
    expect(screenPalette({ tokens: { 'node.border.style': 'none', 'node.border.width': '3px' } })).toMatchObject({
      '--map-node-border-style': 'none',
      '--map-node-border-width': '0px',
    });
  });

  it('resolves connectors by branch slot and relations with their fallbacks', () => {
    const tokens = { 'branch.color': '#010101', 'branch.2': '#020202', 'line.style': 'dashed', 'line.width': '2px' };
    expect(resolveConnectorLook({ tokens }, 2)).toEqual({ colour: '#020202', width: 2, dash: [8, 6], shape: 'curve' });
    expect(resolveConnectorLook({ tokens }, 5).colour).toBe('#010101');
    expect(resolveConnectorLook(undefined, 1)).toEqual({ colour: '#71947F', width: 1.5, dash: [], shape: 'curve' });
    const relation = resolveRelationLook({ tokens: { ...tokens, 'canvas.background': '#fafafa', 'relation.label.style': 'underline' } });
    expect(relation).toMatchObject({ colour: '#5F6F67', width: 2, dash: [4, 3] });
    expect(relation.label).toMatchObject({ surface: '#fafafa', text: '#5F6F67', border: '#5F6F67', radius: 0, stroke: 0, underline: true });
    expect(resolveRelationLook({ tokens: { 'relation.line.style': 'solid', 'relation.label.style': 'pill' } })).toMatchObject({ dash: [], label: { radius: 999 } });
  });

  it('spreads ids over the six colour slots with the 31-multiplier hash', () => {
    const slot = (id: string) => {
      let hash = 0n;
      for (const ch of id) hash = (hash * 31n + BigInt(ch.charCodeAt(0))) % 2n ** 32n;
      return 1 + Number(hash % 6n);
    };
    for (const id of ['a', 'node-3f1c', '节点', 'x😀y', 'a-very-long-identifier-that-overflows-32-bits-many-times']) {
      expect(branchColourSlot(id)).toBe(slot(id));
    }
    expect(branchColourSlot('')).toBe(1);
  });
});

describe('screen palette', () => {
  it('is empty without a theme or without any usable token', () => {
    expect(screenPalette(null)).toEqual({});
    expect(screenPalette({ tokens: { 'canvas.background': 'red', unknown: '#000000' } })).toEqual({});
  });

  it('fills derived defaults and the contrast text of the selected border', () => {
    const palette = screenPalette({ tokens: { 'node.text': '#141414', 'root.surface': '#202020', 'relation.label.style': 'underline', 'line.style': 'dotted' } });
    expect(palette).toMatchObject({
      '--map-node-border': '#141414',
      '--map-root-border': '#202020',
      '--map-node-selected-border': '#141414',
      '--map-focus': '#141414',
      '--map-drop-target': '#141414',
      '--map-node-selected-text': '#ffffff',
      '--map-label-border-width': '0 0 1.5px',
      '--map-label-radius': '0px',
      '--map-line-dash': '1 5',
    });
    expect(palette['--map-relation-dash']).toBeUndefined();
  });

  it.each([
    ['#141414', '#ffffff'],
    ['#f6f3e8', '#000000'],
    ['#000000', '#ffffff'],
    ['#ffffff', '#000000'],
  ])('selected text on %s is %s', (border, text) => {
    expect(contrastingText(border)).toBe(text);
  });
});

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
