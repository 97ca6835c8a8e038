import { describe, expect, it } from 'vitest';
import type { Document, Node, Sheet } from '../model';
import { planScenes, planScenesYielding, planStackedScene, planStackedSceneYielding, type PlanOptions } from './plan-scenes';

function sheet(id: string, title: string, childCount: number): Sheet {
  const nodes: Node[] = [{ id: `${id}-root`, title: `${title} 中心`, children: [] }];
  for (let index = 0; index < childCount; index += 1) {
    nodes.push({ id: `${id}-${index}`, title: `分支 ${index}`, children: [] });
    nodes[0]!.children.push(`${id}-${index}`);
  }
  return { id, title, rootNodeId: `${id}-root`, layout: { type: 'mindmap', direction: 'right' }, nodes };
}

function documentOf(sheets: Sheet[]): Document {
  return { format: 'nodera', formatVersion: '0.1.0', documentId: 'd', title: '三页文档', createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2026-01-01T00:00:00.000Z', sheets, assets: [] };
}

const three = documentOf([sheet('a', '甲', 2), sheet('b', '乙页', 8), sheet('c', '丙', 4)]);

describe('planScenes', () => {
  it.each([
    ['no pages', { maxPages: 0 }],
    ['a fractional edge', { maxEdge: 100.5 }],
    ['pixels beyond a safe integer', { maxPixels: 2 ** 53 }],
    ['a negative padding', { padding: -1 }],
    ['an infinite padding', { padding: Infinity }],
  ] as [string, PlanOptions][])('refuses %s as an invalid budget', (_name, options) => {
    expect(planScenes(three, options)).toEqual({ ok: false, code: 'invalid-budget', message: '导出尺寸、像素和页数预算必须为正整数，边距必须为非负有限数' });
  });

  it('refuses a missing sheet, too many pages, an edge and a pixel sum over budget, and a cancelled plan', () => {
    expect(planScenes(three, { scope: { kind: 'sheet', sheetId: 'nope' } })).toMatchObject({ code: 'sheet-not-found', message: '导出范围找不到图页' });
    const many = documentOf(Array.from({ length: 101 }, (_, index) => sheet(`s${index}`, `${index}`, 0)));
    expect(planScenes(many)).toEqual({ ok: false, code: 'scene-too-large', message: '图页数量超过导出页数预算' });
    const single = planScenes(three, { scope: { kind: 'sheet', sheetId: 'b' } });
    if (!single.ok) throw new Error(single.message);
    const { width, height } = single.scenes[0]!;
    expect(planScenes(three, { scope: { kind: 'sheet', sheetId: 'b' }, maxEdge: height - 1 })).toEqual({
      ok: false,
      code: 'scene-too-large',
      message: `图像 ${width}×${height} 超过单边上限 ${height - 1}`,
    });
    expect(planScenes(three, { scope: { kind: 'sheet', sheetId: 'b' }, maxPixels: width * height - 1 })).toMatchObject({ message: '全部图页超过导出像素预算' });
    expect(planScenes(three, { signal: { aborted: true } })).toMatchObject({ code: 'cancelled', message: '导出已取消' });
  });

  it('puts a heading over each of several sheets, widened for a long title', () => {
    const alone = planScenes(three, { scope: { kind: 'sheet', sheetId: 'a' } });
    const all = planScenes(three);
    if (!alone.ok || !all.ok) throw new Error('planning failed');
    const [first] = all.scenes;
    expect(alone.scenes[0]!.headings ?? []).toEqual([]);
    expect(first!.height).toBe(alone.scenes[0]!.height + 36);
    expect(first!.headings).toEqual([{ title: '甲', x: 24, y: 24 }]);
    expect(first!.nodes[0]!.rect.y).toBe(alone.scenes[0]!.nodes[0]!.rect.y + 36);
    const long = documentOf([sheet('x', '很'.repeat(60), 0), sheet('y', 'y', 0)]);
    const wide = planScenes(long, { measure: (title) => ({ width: title.length * 14 + 28, height: 20 }) });
    expect(wide.ok && wide.scenes[0]!.width).toBe(Math.ceil(60 * 14 * (16 / 14) + 48));
  });
});

describe('planStackedScene', () => {
  it('stacks three sheets centred with 24 between them under the document title', () => {
    const all = planScenes(three);
    const stacked = planStackedScene(three);
    if (!all.ok || !stacked.ok) throw new Error('planning failed');
    const widths = all.scenes.map((scene) => scene.width);
    const width = Math.max(...widths);
    const heights = all.scenes.map((scene) => scene.height);
    expect(stacked.scene.width).toBe(width);
    expect(stacked.scene.height).toBe(heights[0]! + heights[1]! + heights[2]! + 48);
    expect(stacked.scene.sheetTitle).toBe('三页文档');
    expect(stacked.scene.headings).toEqual([
      { title: '甲', x: 24 + Math.floor((width - widths[0]!) / 2), y: 24 },
      { title: '乙页', x: 24 + Math.floor((width - widths[1]!) / 2), y: 24 + heights[0]! + 24 },
      { title: '丙', x: 24 + Math.floor((width - widths[2]!) / 2), y: 24 + heights[0]! + heights[1]! + 48 },
    ]);
    expect(stacked.scene.nodes).toHaveLength(3 + 2 + 8 + 4);
  });

  it('refuses a stack over the edge budget though each sheet fits, and returns a single sheet as it is', () => {
    const all = planScenes(three);
    if (!all.ok) throw new Error(all.message);
    const maxEdge = Math.max(...all.scenes.map((scene) => Math.max(scene.width, scene.height)));
    const result = planStackedScene(three, { maxEdge });
    expect(result).toMatchObject({ ok: false, code: 'scene-too-large' });
    expect(!result.ok && result.message).toMatch(/^全部图页拼版 \d+×\d+ 超过导出尺寸预算，请选择图页或分支范围$/);
    const single = planStackedScene(three, { scope: { kind: 'sheet', sheetId: 'c' } });
    const planned = planScenes(three, { scope: { kind: 'sheet', sheetId: 'c' } });
    expect(single.ok && planned.ok && single.scene).toEqual(planned.ok && planned.scenes[0]);
  });
});

describe('planning with yields between sheets', () => {
  it('plans what the plain planner plans, and stops between sheets when cancelled', async () => {
    expect(await planScenesYielding(three)).toEqual(planScenes(three));
    expect(await planStackedSceneYielding(three)).toEqual(planStackedScene(three));
    const abort = new AbortController();
    const pending = planScenesYielding(three, { signal: abort.signal });
    abort.abort();
    expect(await pending).toEqual({ ok: false, code: 'cancelled', message: '导出已取消' });
  });
});
