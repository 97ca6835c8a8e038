// The version check readers run on a raw value before validating it. Versions 0.1.x may add data
// only under extensions; a change to core fields needs 0.2 and a migration.

import type { NoderaErrorCode } from './errors';
import { ownValue } from './json-data';
import { DOCUMENT_FORMAT, DOCUMENT_FORMAT_VERSION } from './types';

/** The format versions this build reads. */
export const SUPPORTED_FORMAT_VERSIONS: readonly string[] = Object.freeze([DOCUMENT_FORMAT_VERSION]);

/** Report entry added when a document was migrated to the current version. */
export const FORMAT_MIGRATED_ENTRY = Object.freeze({
  code: 'format-migrated',
  message: '已按 O16 迁移到当前公开格式版本；原件已保留',
});

/** Report entry stating the version policy. */
export const FORMAT_VERSION_POLICY_ENTRY = Object.freeze({
  code: 'o16-extensions-only',
  message: 'O16：0.1.x 仅向 extensions 扩展；核心字段变更须升至 0.2 并经迁移。未知核心字段已由 Schema 拒绝。',
});

/** The version of a document that can be read, or why it cannot. */
export type FormatVersionCheck =
  | { ok: true; version: string }
  | { ok: false; code: Extract<NoderaErrorCode, 'FORMAT_INVALID' | 'FORMAT_VERSION_UNSUPPORTED'>; message: string };

const describe = (value: unknown): string => String(JSON.stringify(value));

/** Checks the format and version fields of a raw value before it is validated. */
export function checkFormatVersion(value: unknown): FormatVersionCheck {
  const record = typeof value === 'object' && value !== null && !Array.isArray(value) ? value : undefined;
  const format = record ? ownValue(record, 'format') : undefined;
  if (format !== DOCUMENT_FORMAT) {
    return { ok: false, code: 'FORMAT_INVALID', message: `期望 format 为 nodera，实际为 ${describe(format)}` };
  }
  const version = ownValue(record!, 'formatVersion');
  if (typeof version !== 'string') return { ok: false, code: 'FORMAT_INVALID', message: '缺少 formatVersion' };
  if (!SUPPORTED_FORMAT_VERSIONS.includes(version)) {
    return {
      ok: false,
      code: 'FORMAT_VERSION_UNSUPPORTED',
      message: `不支持的公开格式版本 ${version}；当前支持 ${SUPPORTED_FORMAT_VERSIONS.join(', ')}（O16：不可静默降级保存）`,
    };
  }
  if (version !== DOCUMENT_FORMAT_VERSION) {
    // No migrations exist yet: every supported version other than the current one lacks a path.
    return { ok: false, code: 'FORMAT_VERSION_UNSUPPORTED', message: `无可用迁移路径：${version} → ${DOCUMENT_FORMAT_VERSION}` };
  }
  return { ok: true, version };
}
