import { describe, expect, it } from 'vitest';
import type { ImageLayout } from '../../model/index';
import { pictureOffset, pictureOverhang } from './topic-images';

describe('picture offsets', () => {
  const layout: ImageLayout = { position: 'bottom', size: 80, x: 10, y: -60, items: { b: { x: 100, y: 0 } } };

  it('adds a picture own offset to the strip offset', () => {
    expect(pictureOffset(layout, 'a')).toEqual({ x: 10, y: -60 });
    expect(pictureOffset(layout, 'b')).toEqual({ x: 110, y: -60 });
    expect(pictureOffset({ position: 'top', size: 48 }, 'a')).toEqual({ x: 0, y: 0 });
    // An inherited name on the items object is no picture's offset.
    expect(pictureOffset({ position: 'top', size: 48, items: {} }, 'constructor')).toEqual({ x: 0, y: 0 });
  });

  it.each<[string, ImageLayout, string[], ReturnType<typeof pictureOverhang>]>([
    ['no offsets at all', { position: 'bottom', size: 80 }, ['a'], null],
    ['offsets within the slack of 48', { position: 'bottom', size: 80, x: 48, y: -48 }, ['a'], null],
    ['the farthest picture on each side', layout, ['a', 'b'], { left: 0, top: 12, right: 62, bottom: 0 }],
    ['a strip moved left and down', { position: 'left', size: 80, x: -50, y: 300 }, ['a'], { left: 2, top: 0, right: 0, bottom: 252 }],
  ])('reaches past the box by what lies beyond the slack: %s', (_, given, ids, expected) => {
    expect(pictureOverhang(given, ids.map((id) => ({ id })))).toEqual(expected);
  });
});
