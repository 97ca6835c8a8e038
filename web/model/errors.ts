// The error value thrown across the front end. Ordinary refusals are result objects instead;
// only storage, I/O and programming failures are thrown.

/** Every code a NoderaError or a refusal may carry. */
export const NODERA_ERROR_CODES = [
  'FORMAT_INVALID',
  'FORMAT_VERSION_UNSUPPORTED',
  'DUPLICATE_ID',
  'NODE_NOT_FOUND',
  'SHEET_NOT_FOUND',
  'ROOT_IMMUTABLE',
  'CYCLE',
  'INVALID_PLACEMENT',
  'COMMAND_REJECTED',
  'CANCEL_NOT_SAFE',
  'STORAGE_WRITE_FAILED',
  'UNAUTHORIZED',
  'FORBIDDEN',
  'PROTOCOL_INCOMPATIBLE',
  'UPDATE_INVALID',
  'VERSION_CONFLICT',
  'RECOVERY_REQUIRED',
  'SESSION_RELOAD_REQUIRED',
  'HISTORY_CAPACITY',
  'QUOTA_EXCEEDED',
  'AI_STORAGE_CAPACITY',
  'AI_STORAGE_RECORD_LIMIT',
  'TEMPORARY_FAILURE',
  'NOT_IMPLEMENTED',
  'PRIVATE_SCOPE',
] as const;

/** One of the error codes. */
export type NoderaErrorCode = (typeof NODERA_ERROR_CODES)[number];

/** Each code as a constant whose value equals its name. */
export const NoderaErrorCodes: { readonly [C in NoderaErrorCode]: C } = Object.freeze(
  Object.fromEntries(NODERA_ERROR_CODES.map((code) => [code, code])) as { [C in NoderaErrorCode]: C },
);

const codeSet: ReadonlySet<string> = new Set(NODERA_ERROR_CODES);

/** Whether the value is one of the error codes. */
export function isNoderaErrorCode(value: unknown): value is NoderaErrorCode {
  return typeof value === 'string' && codeSet.has(value);
}

/** A thrown failure: its code, the message shown to the user and optional details. */
export class NoderaError extends Error {
  override readonly name = 'NoderaError';
  readonly code: NoderaErrorCode;
  readonly details: unknown;

  constructor(code: NoderaErrorCode, message: string, details?: unknown) {
    super(message);
    this.code = code;
    this.details = details;
  }
}

/** Whether the value is a NoderaError. */
export function isNoderaError(value: unknown): value is NoderaError {
  return value instanceof NoderaError;
}
