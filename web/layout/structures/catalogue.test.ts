import { describe, expect, it } from 'vitest';
import { LAYOUT_STRUCTURES } from '../../model/index';
import { layoutSpecLabel, STRUCTURE_CATALOGUE, structureEntry } from './catalogue';

describe('structure catalogue', () => {
  it('offers exactly the valid structure and direction pairs, default first', () => {
    expect(STRUCTURE_CATALOGUE.map((e) => [e.structure, e.directions.map((d) => d.direction)])).toEqual(
      LAYOUT_STRUCTURES.map((row) => [row.structure, [...row.directions]]),
    );
    expect(STRUCTURE_CATALOGUE.every((e) => e.defaultDirection === e.directions[0]!.direction)).toBe(true);
  });

  it('shows an unknown structure as a logic chart', () => {
    expect(structureEntry('spiral')).toBe(structureEntry('logic'));
    expect(structureEntry('logic')).toMatchObject({ name: '逻辑图', nameEn: 'Logic Chart', description: '单向推演，适合提纲整理与因果展开' });
  });

  it.each([
    [{ structure: 'logic', direction: 'right' }, '逻辑图 · 向右', 'Logic Chart · Right'],
    [{ structure: 'mindmap', direction: 'both' }, '思维导图', 'Mind Map'],
    [{ structure: 'fishbone', direction: 'left' }, '鱼骨图 · 鱼头在左', 'Fishbone · Head Left'],
    [{ structure: 'timeline', direction: 'down' }, '时间线 · 垂直', 'Timeline · Vertical'],
    [{ structure: 'treetable', direction: 'right' }, '树形表格 · 横向', 'Tree Table · Horizontal'],
    [{ structure: 'orgchart', direction: 'up' }, '组织架构图 · 向上', 'Org Chart · Up'],
    [{ structure: 'tree', direction: 'both' }, '树状图 · 两侧', 'Tree Chart · Both'],
  ] as const)('labels %o', (spec, zh, en) => {
    expect(layoutSpecLabel(spec)).toBe(zh);
    expect(layoutSpecLabel(spec, 'en')).toBe(en);
  });
});
