// Atomic adoption of an AI-generated change: the update and its receipt are stored together, a
// replay of the same receipt answers the stored result, and a group adopted under another plan
// is refused.

import { NoderaError } from '../../model/index';
import { aiGroupKey, canonicalAIReceipt, copyAIReceipt, isValidAIReceipt } from './ai-receipt';
import { appendChecked, refuseIfDeleted } from './append-update';
import type { AIApplicationCommit, AIApplicationRecord, AIApplicationResult } from './store-records';
import type { StoreTransaction } from './store-transaction';

const INVALID_COMMIT = 'AI 采纳凭证或目标不合法';
const ALREADY_ADOPTED = 'AI 建议已采纳或应用标识对应不同计划，请恢复已保存结果';
const CHANGED_SINCE_PREVIEW = '文档在 AI 预览后已由其他窗口保存，请重新核对后采纳';

/** Refuses a commit whose receipt, target, before-snapshot or expected sequence is malformed. */
export function checkAIApplicationCommit(commit: AIApplicationCommit): void {
  const { update, receipt, beforeSnapshot, expectedLocalSequence } = commit;
  const valid =
    isValidAIReceipt(receipt) &&
    receipt.targetDocumentId === update.documentId &&
    (beforeSnapshot === undefined || beforeSnapshot instanceof Uint8Array) &&
    (expectedLocalSequence === undefined || (Number.isSafeInteger(expectedLocalSequence) && expectedLocalSequence >= 0));
  if (!valid) throw new NoderaError('COMMAND_REJECTED', INVALID_COMMIT);
}

/** The one stored adoption that shares the receipt id or a group key, or undefined when none. */
async function earlierApplication(tx: StoreTransaction, commit: AIApplicationCommit): Promise<AIApplicationRecord | undefined> {
  const { receipt } = commit;
  const ids = new Set<string>();
  if (await tx.getAIApplication(receipt.id)) ids.add(receipt.id);
  for (const groupId of receipt.groupIds) {
    const applicationId = await tx.getAIGroup(aiGroupKey(receipt, groupId));
    if (applicationId !== undefined) ids.add(applicationId);
  }
  if (ids.size === 0) return undefined;
  const [only] = ids;
  const stored = ids.size === 1 ? await tx.getAIApplication(only!) : undefined;
  if (!stored || canonicalAIReceipt(stored.receipt) !== canonicalAIReceipt(receipt)) throw new NoderaError('VERSION_CONFLICT', ALREADY_ADOPTED);
  return stored;
}

/** Runs the adoption inside a transaction over the log, the outbox, the tombstones and both AI stores. */
export async function commitAIApplicationIn(tx: StoreTransaction, commit: AIApplicationCommit): Promise<AIApplicationResult> {
  const { update, receipt } = commit;
  await refuseIfDeleted(tx, update.documentId);
  const earlier = await earlierApplication(tx, commit);
  if (earlier) return { ...earlier, replayed: true };
  const record = await appendChecked(tx, update, commit.assetIds ?? [], {
    sequence: commit.expectedLocalSequence,
    conflict: CHANGED_SINCE_PREVIEW,
  });
  const application: AIApplicationRecord = { record, receipt: copyAIReceipt(receipt) };
  if (commit.beforeSnapshot !== undefined) application.beforeSnapshot = commit.beforeSnapshot.slice();
  await tx.putAIApplication(application);
  for (const groupId of receipt.groupIds) await tx.putAIGroup(aiGroupKey(receipt, groupId), receipt.id);
  return { ...application, replayed: false };
}
