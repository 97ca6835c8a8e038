import { describe, expect, it } from 'vitest';
import { STYLE_KEYS, readColour, readEnum, readWidth, styleValueError } from './style-keys';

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
