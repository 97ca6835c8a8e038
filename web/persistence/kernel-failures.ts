// How the CRDT kernel refuses: the texts its parts share, the result object of a refusal and the
// error that aborts a write half-way with the code its refusal must carry.

import type { CommandFailure, NoderaErrorCode } from '../model/index';

/** Thrown by every call on a disposed kernel. */
export const DISPOSED_MESSAGE = 'Loro kernel has been disposed';
/** Direct writes, rollbacks and saves refused while an owner lease holds the kernel. */
export const LEASE_LOCKED_MESSAGE = 'Loro kernel is locked by an owner lease';
/** A write, save or lease refused because another write is running. */
export const ACTIVE_WRITE_MESSAGE = 'Loro kernel has an active write';
/** An owner lease refused because a save is still reserved. */
export const PENDING_SAVE_MESSAGE = 'Loro kernel has a pending save';
/** A write that failed half-way and was taken back. */
export const COMMAND_NOT_COMMITTED = '命令未提交，请重试。';
/** A write refused because the local history journal has no room left. */
export const HISTORY_FULL = '撤销历史已达容量上限。';
/** What the CRDT holds after a write differs from the plain kernel's result. */
export const PROJECTION_MISMATCH = '原生命令投影与语义校验结果不一致';

/** Aborts a write half-way; the write is taken back and refused with `code`. */
export class KernelFailure extends Error {
  constructor(
    readonly code: NoderaErrorCode,
    message: string,
  ) {
    super(message);
  }
}

/** A refusal as the result object a write answers with. */
export function failure(code: NoderaErrorCode, message: string): CommandFailure {
  return { ok: false, code, message };
}
