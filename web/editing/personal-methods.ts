// Methods the user harvested from their own sheets, kept in this device's key-value storage. Every
// entry is checked when read; entries this version cannot read (a later version's, say) are kept
// as stored when the list is written back, so that saving or removing one method never erases them.

import { UNTITLED_DOCUMENT, formatTimestamp } from '../model';
import type { KeyValueStore } from './keymap-preference';
import { NOTHING_TO_HARVEST, harvestPromise } from './method-document';
import { MethodLimits, cutText, type MethodBranch, type MethodSkeleton, type PersonalMethod } from './method-types';

/** The storage key of the personal methods. */
export const PERSONAL_METHODS_KEY = 'nodera.personal-methods.v1';

const STORAGE_UNAVAILABLE = '这台设备的本地存储不可用，方法没有留下。文档本身不受影响。';
const UNREADABLE = '无法读取这台设备已有的方法，本次没有修改。请稍后重试。';
const NO_STRUCTURE = '这个方法没有可用的结构，未保存。';
const FULL = `这台设备最多留下 ${MethodLimits.personalMethods} 个方法。先移除不用的，再收成新的。`;
const NO_NAME = '先给这个方法起个名字。';
const NO_UUID = '当前运行环境没有 crypto.randomUUID';
const METHOD_ID = /^[\w.-]{1,80}$/u;

/** How saving or removing a method went: the list as now stored, or why nothing changed. */
export type PersonalMethodsOutcome = { ok: true; methods: PersonalMethod[] } | { ok: false; reason: string };

/** Branches re-read under the limits: two levels, eight per level, titled, roles cut. */
function readBranches(value: unknown, level: number): MethodBranch[] {
  if (!Array.isArray(value)) return [];
  const branches: MethodBranch[] = [];
  for (const raw of value.slice(0, MethodLimits.branchesPerLevel)) {
    const entry = raw as Partial<Record<keyof MethodBranch, unknown>> | null;
    if (typeof entry?.title !== 'string') continue;
    const title = cutText(entry.title, MethodLimits.title);
    if (!title) continue;
    const branch: MethodBranch = { title };
    const role = typeof entry.role === 'string' ? cutText(entry.role, MethodLimits.role) : '';
    if (role) branch.role = role;
    if (level < MethodLimits.depth) {
      const children = readBranches(entry.children, level + 1);
      if (children.length > 0) branch.children = children;
    }
    branches.push(branch);
  }
  return branches;
}

/** A stored entry as a method, or undefined when it does not read as one. */
function readMethod(value: unknown): PersonalMethod | undefined {
  const entry = value as Record<string, unknown> | null;
  if (typeof entry !== 'object' || entry === null || typeof entry.id !== 'string' || !METHOD_ID.test(entry.id)) return undefined;
  const texts = ['title', 'promise', 'createdAt', 'updatedAt', 'sourceDocumentTitle', 'rootTitle'] as const;
  if (texts.some((key) => typeof entry[key] !== 'string')) return undefined;
  const title = cutText(entry.title as string, MethodLimits.title);
  const branches = readBranches(entry.branches, 1);
  if (!title || branches.length === 0) return undefined;
  const method: PersonalMethod = {
    kind: 'personal',
    id: entry.id,
    title,
    promise: cutText(entry.promise as string, MethodLimits.promise),
    createdAt: entry.createdAt as string,
    updatedAt: entry.updatedAt as string,
    sourceDocumentTitle: entry.sourceDocumentTitle as string,
    rootTitle: entry.rootTitle as string,
    branches,
  };
  const rootRole = typeof entry.rootRole === 'string' ? cutText(entry.rootRole, MethodLimits.role) : '';
  if (rootRole) method.rootRole = rootRole;
  return method;
}

const collator = new Intl.Collator('zh');

/** Newer first; equal times by title in Chinese collation. */
function byRecency(a: PersonalMethod, b: PersonalMethod): number {
  if (a.updatedAt !== b.updatedAt) return a.updatedAt < b.updatedAt ? 1 : -1;
  return collator.compare(a.title, b.title);
}

type Stored = { ok: true; entries: unknown[] } | { ok: false; reason: string };

/** The stored entries as they are; nothing stored is an empty list. */
function readStored(storage: KeyValueStore | undefined): Stored {
  if (!storage) return { ok: false, reason: STORAGE_UNAVAILABLE };
  let text: string | null;
  try {
    text = storage.getItem(PERSONAL_METHODS_KEY);
  } catch {
    return { ok: false, reason: STORAGE_UNAVAILABLE };
  }
  if (text === null) return { ok: true, entries: [] };
  try {
    const value: unknown = JSON.parse(text);
    if (Array.isArray(value)) return { ok: true, entries: value };
    const methods = (value as { methods?: unknown } | null)?.methods;
    if (Array.isArray(methods)) return { ok: true, entries: methods };
  } catch {
    // Falls through to the refusal below.
  }
  return { ok: false, reason: UNREADABLE };
}

/** Writes the methods sorted, followed by the entries this version could not read, as stored. */
function writeBack(storage: KeyValueStore, methods: PersonalMethod[], unreadable: unknown[]): PersonalMethodsOutcome {
  const sorted = [...methods].sort(byRecency);
  try {
    storage.setItem(PERSONAL_METHODS_KEY, JSON.stringify({ version: 1, methods: [...sorted, ...unreadable] }));
  } catch {
    return { ok: false, reason: STORAGE_UNAVAILABLE };
  }
  return { ok: true, methods: sorted };
}

/** The stored entries split into the methods read and the entries kept only as data. */
function split(entries: unknown[]): { methods: PersonalMethod[]; unreadable: unknown[] } {
  const methods: PersonalMethod[] = [];
  const unreadable: unknown[] = [];
  for (const entry of entries) {
    const method = readMethod(entry);
    if (method) methods.push(method);
    else unreadable.push(entry);
  }
  return { methods, unreadable };
}

/** The personal methods of this device, newest first; entries that do not read as methods are left out. */
export function listPersonalMethods(storage: KeyValueStore | undefined): PersonalMethod[] {
  const stored = readStored(storage);
  return stored.ok ? split(stored.entries).methods.sort(byRecency) : [];
}

/** A new personal method from a harvested skeleton, or why it cannot be made. */
export function makePersonalMethod(input: {
  title: string;
  skeleton: MethodSkeleton;
  sourceDocumentTitle: string;
  id?: string;
  now?: number;
}): { ok: true; method: PersonalMethod } | { ok: false; reason: string } {
  const title = cutText(input.title, MethodLimits.title);
  if (!title) return { ok: false, reason: NO_NAME };
  if (input.skeleton.branches.length === 0) return { ok: false, reason: NOTHING_TO_HARVEST };
  let id = input.id;
  if (id === undefined) {
    const uuid = (globalThis as { crypto?: { randomUUID?: () => string } }).crypto?.randomUUID;
    if (typeof uuid !== 'function') return { ok: false, reason: NO_UUID };
    id = `method-${uuid.call(globalThis.crypto)}`;
  }
  const time = formatTimestamp(input.now ?? Date.now());
  const method: PersonalMethod = {
    kind: 'personal',
    id,
    title,
    promise: cutText(harvestPromise(input.sourceDocumentTitle), MethodLimits.promise),
    createdAt: time,
    updatedAt: time,
    sourceDocumentTitle: cutText(input.sourceDocumentTitle, MethodLimits.title) || UNTITLED_DOCUMENT,
    rootTitle: cutText(input.skeleton.rootTitle, MethodLimits.title) || '未命名',
    branches: input.skeleton.branches.map(copyBranch),
  };
  const rootRole = cutText(input.skeleton.rootRole ?? '', MethodLimits.role);
  if (rootRole) method.rootRole = rootRole;
  return { ok: true, method };
}

function copyBranch(branch: MethodBranch): MethodBranch {
  const copy: MethodBranch = { title: branch.title };
  if (branch.role) copy.role = branch.role;
  if (branch.children && branch.children.length > 0) copy.children = branch.children.map(copyBranch);
  return copy;
}

/** Stores a method; one with the id of a stored method replaces it and keeps its creation time. */
export function savePersonalMethod(storage: KeyValueStore | undefined, method: PersonalMethod): PersonalMethodsOutcome {
  const stored = readStored(storage);
  if (!stored.ok) return stored;
  const checked = readMethod(method);
  if (!checked) return { ok: false, reason: NO_STRUCTURE };
  const { methods, unreadable } = split(stored.entries);
  const index = methods.findIndex((m) => m.id === checked.id);
  if (index >= 0) {
    methods[index] = { ...checked, createdAt: methods[index]!.createdAt };
  } else {
    if (methods.length >= MethodLimits.personalMethods) return { ok: false, reason: FULL };
    methods.push(checked);
  }
  return writeBack(storage!, methods, unreadable);
}

/** Removes the method with this id; an unreadable stored value is refused rather than overwritten. */
export function removePersonalMethod(storage: KeyValueStore | undefined, id: string): PersonalMethodsOutcome {
  const stored = readStored(storage);
  if (!stored.ok) return stored;
  const { methods, unreadable } = split(stored.entries);
  return writeBack(
    storage!,
    methods.filter((m) => m.id !== id),
    unreadable,
  );
}
