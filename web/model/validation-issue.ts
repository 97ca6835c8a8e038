/** One problem found in a document: a JSON Pointer ("/" for the whole document) and a text. */
export interface ValidationIssue {
  path: string;
  message: string;
}

/** A valid document, or every problem found in it. */
export type ValidationResult<T> = { ok: true; document: T } | { ok: false; issues: ValidationIssue[] };
