import { expect, it } from 'vitest';
import { windowTitle } from './window-title';

it.each([
  ['  季度计划 ', '季度计划 — 青藤思维图'],
  ['', '青藤思维图'],
  ['   ', '青藤思维图'],
  [null, '青藤思维图'],
])('windowTitle(%j)', (title, expected) => {
  expect(windowTitle(title)).toBe(expected);
});
