import { describe, expect, it } from 'vitest';
import type { KeyEventLike } from './key-binding';
import { binding, bindingSignature, formatBinding, matchesEvent, parseBinding } from './key-binding';

function key(init: Partial<KeyEventLike> & { key: string }): KeyEventLike {
  return { ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...init };
}

describe('parseBinding', () => {
  it.each([
    ['Mod+K', { key: 'k', mod: true, shift: false, alt: false }],
    ['mod + shift + /', { key: '/', mod: true, shift: true, alt: false }],
    ['Alt+Shift+Right', { key: 'ArrowRight', mod: false, shift: true, alt: true }],
    ['Mod+Plus', { key: '+', mod: true, shift: false, alt: false }],
    ['ESC', { key: 'Escape', mod: false, shift: false, alt: false }],
    ['f12', { key: 'F12', mod: false, shift: false, alt: false }],
    ['Space', { key: ' ', mod: false, shift: false, alt: false }],
    ['PageDown', { key: 'PageDown', mod: false, shift: false, alt: false }],
  ])('%s', (text, expected) => {
    expect(parseBinding(text)).toEqual({ ok: true, binding: expected });
  });

  it('keeps the view it was given', () => {
    expect(binding('Tab', 'outline')).toEqual({ key: 'Tab', mod: false, shift: false, alt: false, view: 'outline' });
  });

  it.each([
    ['ctrl+K', '未知修饰键 ctrl（绑定 ctrl+K）'],
    ['Mod+', '无效的绑定：Mod+'],
    ['', '无效的绑定：'],
  ])('refuses %j', (text, message) => {
    expect(parseBinding(text)).toEqual({ ok: false, message });
  });
});

describe('bindingSignature and formatBinding', () => {
  it.each([
    ['Mod+Shift+L', 'Mod+Shift+l', 'Ctrl+Shift+L', '⇧⌘L'],
    ['Alt+Shift+Up', 'Alt+Shift+ArrowUp', 'Alt+Shift+↑', '⌥⇧↑'],
    ['Mod+Alt+Shift+K', 'Mod+Alt+Shift+k', 'Ctrl+Alt+Shift+K', '⌥⇧⌘K'],
    ['Esc', 'Escape', 'Esc', 'Esc'],
    ['Space', ' ', 'Space', 'Space'],
    ['Mod+Enter', 'Mod+Enter', 'Ctrl+Enter', '⌘Enter'],
  ])('%s', (text, signature, windows, mac) => {
    const b = binding(text);
    expect(bindingSignature(b)).toBe(signature);
    expect(formatBinding(b, 'windows')).toBe(windows);
    expect(formatBinding(b, 'mac')).toBe(mac);
  });
});

describe('matchesEvent', () => {
  it.each<[string, KeyEventLike, string, boolean]>([
    ['shifted slash by physical code', key({ key: '?', code: 'Slash', ctrlKey: true, shiftKey: true }), 'Mod+Shift+/', true],
    ['shifted slash without a code', key({ key: '?', ctrlKey: true, shiftKey: true }), 'Mod+Shift+/', true],
    ['shifted period by code', key({ key: '>', code: 'Period', ctrlKey: true, shiftKey: true }), 'Mod+Shift+.', true],
    ['code only counts with shift on both', key({ key: '?', code: 'Slash', ctrlKey: true }), 'Mod+/', false],
    ['Mod+= with the equals key', key({ key: '=', code: 'Equal', ctrlKey: true }), 'Mod+=', true],
    ['Mod+Shift+= with plus', key({ key: '+', code: 'Equal', ctrlKey: true, shiftKey: true }), 'Mod+Shift+=', true],
    ['Mod+Plus with the keypad plus', key({ key: '+', code: 'NumpadAdd', ctrlKey: true }), 'Mod+Plus', true],
    ['upper-case letter', key({ key: 'K', ctrlKey: true }), 'Mod+K', true],
    ['extra shift', key({ key: 'K', ctrlKey: true, shiftKey: true }), 'Mod+K', false],
    ['missing alt', key({ key: 'ArrowUp', shiftKey: true }), 'Alt+Shift+Up', false],
    ['meta is not mod off macOS', key({ key: 'k', metaKey: true }), 'Mod+K', false],
    ['meta with ctrl off macOS', key({ key: 'k', ctrlKey: true, metaKey: true }), 'Mod+K', false],
    ['composition flag', key({ key: 'Enter', isComposing: true }), 'Enter', false],
    ['key code 229', key({ key: 'Process', keyCode: 229 }), 'Enter', false],
    ['key code 229 with a real key name', key({ key: 'Enter', keyCode: 229 }), 'Enter', false],
  ])('%s', (_name, event, text, expected) => {
    expect(matchesEvent(event, binding(text), 'windows')).toBe(expected);
  });

  it('uses Command on macOS and refuses Ctrl there', () => {
    expect(matchesEvent(key({ key: 'k', metaKey: true }), binding('Mod+K'), 'mac')).toBe(true);
    expect(matchesEvent(key({ key: 'k', ctrlKey: true }), binding('Mod+K'), 'mac')).toBe(false);
  });
});
