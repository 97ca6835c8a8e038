// Receipts of AI adoptions: the field rules, the canonical form that tells a replay from a
// different plan, and the group keys that make each group of a draft adoptable once per round.

import { canonicalJson } from '../canonical-hash';
import type { AIApplicationReceipt } from './store-records';

const MAX_GROUPS = 600;
const MAX_ID_MAP_KEYS = 260;
const FORBIDDEN_KEYS: ReadonlySet<string> = new Set(['__proto__', 'constructor', 'prototype']);

function isNonEmptyString(value: unknown): value is string {
  return typeof value === 'string' && value.length > 0;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

function validGroupIds(value: unknown): boolean {
  if (!Array.isArray(value) || value.length < 1 || value.length > MAX_GROUPS) return false;
  return value.every(isNonEmptyString) && new Set(value).size === value.length;
}

function validIdMap(value: unknown): boolean {
  if (!isPlainObject(value)) return false;
  const keys = Object.keys(value);
  if (keys.length > MAX_ID_MAP_KEYS) return false;
  return keys.every((key) => key.length > 0 && !FORBIDDEN_KEYS.has(key) && isNonEmptyString(value[key]));
}

/** Whether a value obeys every field rule of a receipt. */
export function isValidAIReceipt(value: unknown): value is AIApplicationReceipt {
  if (!isPlainObject(value)) return false;
  const strings = [value.id, value.draftId, value.draftHash, value.planHash, value.targetDocumentId, value.deviceId];
  if (!strings.every(isNonEmptyString)) return false;
  const round = value.applicationRound;
  if (typeof round !== 'number' || !Number.isSafeInteger(round) || round < 0) return false;
  if (value.revertedApplicationId !== null && typeof value.revertedApplicationId !== 'string') return false;
  return typeof value.createdAt === 'string' && validGroupIds(value.groupIds) && validIdMap(value.idMap);
}

/** A copy holding only the receipt's own fields. */
export function copyAIReceipt(receipt: AIApplicationReceipt): AIApplicationReceipt {
  return {
    id: receipt.id,
    draftId: receipt.draftId,
    draftHash: receipt.draftHash,
    planHash: receipt.planHash,
    targetDocumentId: receipt.targetDocumentId,
    deviceId: receipt.deviceId,
    applicationRound: receipt.applicationRound,
    groupIds: [...receipt.groupIds],
    idMap: Object.fromEntries(Object.entries(receipt.idMap)),
    revertedApplicationId: receipt.revertedApplicationId,
    createdAt: receipt.createdAt,
  };
}

/** The text two receipts of the same plan share, whatever their ids, times and group order. */
export function canonicalAIReceipt(receipt: AIApplicationReceipt): string {
  return canonicalJson({
    draftId: receipt.draftId,
    draftHash: receipt.draftHash,
    planHash: receipt.planHash,
    targetDocumentId: receipt.targetDocumentId,
    deviceId: receipt.deviceId,
    groupIds: [...receipt.groupIds].sort(),
    applicationRound: receipt.applicationRound,
    idMap: receipt.idMap,
    revertedApplicationId: receipt.revertedApplicationId,
  });
}

/** The key under which one group of a draft is adopted in one round. */
export function aiGroupKey(receipt: AIApplicationReceipt, groupId: string): string {
  return JSON.stringify([receipt.draftId, receipt.targetDocumentId, groupId, receipt.applicationRound]);
}
