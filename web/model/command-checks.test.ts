import { describe, expect, it } from 'vitest';
import { DocumentKernel } from './document-kernel';
import { STYLE_KEYS } from './style-keys';
import type { Theme } from './types';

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
