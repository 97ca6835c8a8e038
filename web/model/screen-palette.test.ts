import { describe, expect, it } from 'vitest';
import { contrastingText, screenPalette } from './screen-palette';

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

  it('gives frame width 0px on screen for a "none" border', () => {
    expect(screenPalette({ tokens: { 'node.border.style': 'none', 'node.border.width': '3px' } })).toMatchObject({
      '--map-node-border-style': 'none',
      '--map-node-border-width': '0px',
    });
  });
});
