import { describe, expect, it } from 'vitest';
import { hexOf, parseHexColour, parseRgbFunction } from './scene-colour';

describe('scene colours', () => {
  it.each([
    ['#abc', { r: 170, g: 187, b: 204, a: 255 }],
    ['#abc8', { r: 170, g: 187, b: 204, a: 136 }],
    ['#173F32', { r: 23, g: 63, b: 50, a: 255 }],
    ['#FF000080', { r: 255, g: 0, b: 0, a: 128 }],
    ['#12345', null],
    ['red', null],
    ['#ff0000" x="1', null],
  ])('reads %j as hex', (text, colour) => expect(parseHexColour(text)).toEqual(colour));

  it.each([
    ['rgb(10, 20, 30)', { r: 10, g: 20, b: 30, a: 255 }],
    ['rgba(10,20,30,0.5)', { r: 10, g: 20, b: 30, a: 255 }],
    ['rgb(256, 0, 0)', null],
    ['rgb(1, 2)', null],
    ['hsl(0, 0%, 0%)', null],
  ])('reads %j as rgb()', (text, colour) => expect(parseRgbFunction(text)).toEqual(colour));

  it('writes six lower-case hex digits', () => expect(hexOf({ r: 1, g: 171, b: 255, a: 0 })).toBe('#01abff'));
});
