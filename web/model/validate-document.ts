// Validation of a portable document: the structural stage (the schema, compiled at build time)
// and, only when that passes, the semantic stage.

import { validateDocumentStructure } from '../generated/document-validators.js';
import { NoderaError } from './errors';
import { checkDocumentSemantics } from './semantic-check';
import type { Document } from './types';
import type { ValidationIssue, ValidationResult } from './validation-issue';

function structuralIssues(value: unknown): ValidationIssue[] {
  if (validateDocumentStructure(value)) return [];
  const issues = (validateDocumentStructure.errors ?? []).map((error) => ({
    path: error.instancePath === '' ? '/' : error.instancePath,
    message: error.message ?? error.keyword,
  }));
  // Sorted by path in code-unit order; Array.prototype.sort is stable, so equal paths keep order.
  return issues.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
}

/** Checks a value against the portable format. Never throws. */
export function validateDocument(value: unknown): ValidationResult<Document> {
  let issues: ValidationIssue[];
  try {
    issues = structuralIssues(value);
    if (issues.length === 0) issues = checkDocumentSemantics(value as Document);
  } catch (error) {
    // Only an exotic value (a throwing getter, a proxy) gets here; it is not a document.
    issues = [{ path: '/', message: error instanceof Error ? error.message : String(error) }];
  }
  return issues.length === 0 ? { ok: true, document: value as Document } : { ok: false, issues };
}

/** The document itself, or a thrown FORMAT_INVALID error carrying the issue list. */
export function assertValidDocument(value: unknown): Document {
  const result = validateDocument(value);
  if (result.ok) return result.document;
  throw new NoderaError('FORMAT_INVALID', `公开文档校验失败：${result.issues.length} 个问题`, result.issues);
}
