// Key bindings: the text grammar ("Mod+Shift+/"), their display, their signature, and how a
// keyboard event is matched against one.

import type { MapItem } from './sheet-view-state';

/** The views a binding can be limited to. */
export type BindingView = 'mindmap' | 'outline';

/** The kinds of selected map item a binding can be limited to. */
export type BindingItem = MapItem['kind'];

/** One key combination of a command. */
export interface KeyBinding {
  /** The normalised key name ("ArrowUp", "Enter", "k", "/", "F2"). */
  key: string;
  /** The platform's command modifier: Command on macOS, Ctrl elsewhere. */
  mod: boolean;
  shift: boolean;
  alt: boolean;
  /** Absent: the binding applies in both views. */
  view?: BindingView;
  /**
   * Present: the binding applies only while such an item is selected, and then it comes before any
   * binding of the same keys without it (Tab on a relation steps through relations; on a topic it
   * still makes a child).
   */
  item?: BindingItem;
}

/** `mac` or anything else; only macOS changes the command modifier and the display. */
export type Platform = 'mac' | string;

/** What `matchesEvent` reads from a keyboard event. */
export interface KeyEventLike {
  key: string;
  code?: string;
  keyCode?: number;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  isComposing?: boolean;
}

/** A parsed binding text, or the reason it is refused. */
export type BindingParse = { ok: true; binding: KeyBinding } | { ok: false; message: string };

const KEY_ALIASES: ReadonlyMap<string, string> = new Map([
  ['up', 'ArrowUp'],
  ['down', 'ArrowDown'],
  ['left', 'ArrowLeft'],
  ['right', 'ArrowRight'],
  ['esc', 'Escape'],
  ['escape', 'Escape'],
  ['enter', 'Enter'],
  ['tab', 'Tab'],
  ['delete', 'Delete'],
  ['backspace', 'Backspace'],
  ['home', 'Home'],
  ['end', 'End'],
  ['space', ' '],
  ['plus', '+'],
]);

const FUNCTION_KEY = /^f\d{1,2}$/i;

/** The key name of the binding grammar: aliases resolved, F-keys upper case, characters lower case. */
export function normaliseKey(key: string): string {
  const alias = KEY_ALIASES.get(key.toLowerCase());
  if (alias !== undefined) return alias;
  if (FUNCTION_KEY.test(key)) return key.toUpperCase();
  if ([...key].length === 1) return key.toLowerCase();
  return key;
}

/** Parses "Mod+Shift+L" and the like; the view limits the binding to one view. */
export function parseBinding(text: string, view?: BindingView): BindingParse {
  const parts = text.split('+').map((part) => part.trim());
  // The plus key itself is written "Plus", since "+" separates the parts.
  const key = parts.pop() ?? '';
  if (key === '') return { ok: false, message: `无效的绑定：${text}` };
  const binding: KeyBinding = { key: normaliseKey(key), mod: false, shift: false, alt: false };
  for (const part of parts) {
    const modifier = part.toLowerCase();
    if (modifier === 'mod') binding.mod = true;
    else if (modifier === 'shift') binding.shift = true;
    else if (modifier === 'alt') binding.alt = true;
    else return { ok: false, message: `未知修饰键 ${part}（绑定 ${text}）` };
  }
  if (view !== undefined) binding.view = view;
  return { ok: true, binding };
}

/** Like `parseBinding` for texts written in the code, where a bad binding is a programming fault. */
export function binding(text: string, view?: BindingView): KeyBinding {
  const parsed = parseBinding(text, view);
  if (!parsed.ok) throw new Error(parsed.message);
  return parsed.binding;
}

/** The binding limited to the time an item of this kind is selected. */
export function whileSelected(value: KeyBinding, item: BindingItem): KeyBinding {
  return { ...value, item };
}

/** A view-independent identity of the key combination: "Mod+Alt+Shift+key". */
export function bindingSignature(value: KeyBinding): string {
  return `${value.mod ? 'Mod+' : ''}${value.alt ? 'Alt+' : ''}${value.shift ? 'Shift+' : ''}${value.key}`;
}

const KEY_DISPLAY: ReadonlyMap<string, string> = new Map([
  ['ArrowUp', '↑'],
  ['ArrowDown', '↓'],
  ['ArrowLeft', '←'],
  ['ArrowRight', '→'],
  ['Escape', 'Esc'],
  [' ', 'Space'],
]);

function displayKey(key: string): string {
  const shown = KEY_DISPLAY.get(key);
  if (shown !== undefined) return shown;
  return [...key].length === 1 ? key.toUpperCase() : key;
}

/** The text a user reads: "Ctrl+Shift+L" elsewhere, "⇧⌘L" on macOS. */
export function formatBinding(value: KeyBinding, platform: Platform): string {
  const key = displayKey(value.key);
  if (platform === 'mac') {
    return `${value.alt ? '⌥' : ''}${value.shift ? '⇧' : ''}${value.mod ? '⌘' : ''}${key}`;
  }
  const parts: string[] = [];
  if (value.mod) parts.push('Ctrl');
  if (value.alt) parts.push('Alt');
  if (value.shift) parts.push('Shift');
  parts.push(key);
  return parts.join('+');
}

/** Physical keys whose shifted character differs from the key named in a binding. */
const CODE_KEYS: ReadonlyMap<string, string> = new Map([
  ['Slash', '/'],
  ['Period', '.'],
  ['Comma', ','],
  ['Semicolon', ';'],
  ['Quote', "'"],
  ['BracketLeft', '['],
  ['BracketRight', ']'],
  ['Backslash', '\\'],
  ['Equal', '='],
  ['Minus', '-'],
  ['Backquote', '`'],
  ...Array.from({ length: 10 }, (_, digit): [string, string] => [`Digit${digit}`, String(digit)]),
]);

/** The unshifted key of a shifted character (US layout), for events without a physical code. */
const SHIFTED_CHARACTERS: ReadonlyMap<string, string> = new Map([
  ['?', '/'],
  ['>', '.'],
  ['<', ','],
  [':', ';'],
  ['"', "'"],
  ['{', '['],
  ['}', ']'],
  ['|', '\\'],
  ['+', '='],
  ['_', '-'],
  ['~', '`'],
  [')', '0'],
  ['!', '1'],
  ['@', '2'],
  ['#', '3'],
  ['$', '4'],
  ['%', '5'],
  ['^', '6'],
  ['&', '7'],
  ['*', '8'],
  ['(', '9'],
]);

/** True while the event belongs to an input-method composition. */
export function isComposingEvent(event: Pick<KeyEventLike, 'isComposing' | 'keyCode'>): boolean {
  return event.isComposing === true || event.keyCode === 229;
}

/** Whether a key event presses the binding on this platform. */
export function matchesEvent(event: KeyEventLike, value: KeyBinding, platform: Platform): boolean {
  if (isComposingEvent(event)) return false;
  const mac = platform === 'mac';
  const modHeld = mac ? event.metaKey : event.ctrlKey;
  const otherHeld = mac ? event.ctrlKey : event.metaKey;
  if (otherHeld) return false;
  if (modHeld !== value.mod || event.shiftKey !== value.shift || event.altKey !== value.alt) return false;
  if (normaliseKey(event.key) === value.key) return true;
  if (!(value.shift && event.shiftKey)) return false;
  if (event.code) return CODE_KEYS.get(event.code) === value.key;
  return SHIFTED_CHARACTERS.get(event.key) === value.key;
}
