import { describe, expect, it } from 'vitest';
import { screenPalette } from './screen-palette';
import { resolveConnectorLook, resolveRelationLook, resolveTopicLook, topicCornerRadius } from './style-resolution';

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

});
