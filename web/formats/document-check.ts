// The checks both the package and the JSON reader run on a parsed document: its version, the schema
// and semantics, well-formed text, and the node-count and depth limits; each problem becomes a
// blocking report entry.

import {
  FORMAT_VERSION_POLICY_ENTRY,
  UNPAIRED_SURROGATE_MESSAGE,
  checkFormatVersion,
  isWellFormedText,
  validateDocument,
  type Document,
} from '../model/index';
import type { ImportLimits } from './import-limits';
import { blockingIssue, noteIssue, type ImportIssue } from './import-report';

/** The checked document, or none; with the entries found either way. */
export interface DocumentCheck {
  document: Document | undefined;
  issues: ImportIssue[];
}

const LONE_SURROGATE = /[\uD800-\uDFFF]/u;

function pointerPart(key: string): string {
  return key.replace(/~/g, '~0').replace(/\//g, '~1');
}

/** The JSON Pointer of the first string or key holding an unpaired surrogate. */
function unpairedSurrogatePath(value: unknown): string {
  const stack: { value: unknown; path: string }[] = [{ value, path: '' }];
  while (stack.length > 0) {
    const { value: current, path } = stack.pop()!;
    if (typeof current === 'string') {
      if (LONE_SURROGATE.test(current)) return path || '/';
      continue;
    }
    if (typeof current !== 'object' || current === null) continue;
    const entries = Array.isArray(current) ? current.map((item, i) => [String(i), item] as const) : Object.entries(current);
    for (let i = entries.length - 1; i >= 0; i -= 1) {
      const [key, item] = entries[i]!;
      const itemPath = `${path}/${pointerPart(key)}`;
      if (!Array.isArray(current) && LONE_SURROGATE.test(key)) return itemPath;
      stack.push({ value: item, path: itemPath });
    }
  }
  return '/';
}

/** The first topic of each sheet deeper than the limit, walking from the root (level 1). */
function tooDeep(document: Document, maxDepth: number): ImportIssue[] {
  const issues: ImportIssue[] = [];
  document.sheets.forEach((sheet, index) => {
    const byId = new Map(sheet.nodes.map((node) => [node.id, node]));
    const stack: { id: string; depth: number }[] = [{ id: sheet.rootNodeId, depth: 1 }];
    while (stack.length > 0) {
      const { id, depth } = stack.pop()!;
      if (depth > maxDepth) {
        issues.push(blockingIssue('too-deep', `节点深度超过上限 ${maxDepth}`, `/sheets/${index}`, id));
        return;
      }
      const children = byId.get(id)?.children ?? [];
      for (let i = children.length - 1; i >= 0; i -= 1) stack.push({ id: children[i]!, depth: depth + 1 });
    }
  });
  return issues;
}

/**
 * Checks a parsed value as a portable document within the limits. `wellFormed` tells that every
 * string is known to be well-formed UTF-16 already (JSON decoded from strict UTF-8 without a
 * surrogate escape cannot hold a lone surrogate), which spares a walk over the whole document.
 */
export function checkImportedDocument(value: unknown, limits: Pick<ImportLimits, 'maxNodes' | 'maxDepth'>, wellFormed = false): DocumentCheck {
  const version = checkFormatVersion(value);
  if (!version.ok) {
    const record = typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
    const withVersion = version.code === 'FORMAT_VERSION_UNSUPPORTED' && typeof record['formatVersion'] === 'string';
    return { document: undefined, issues: [blockingIssue(version.code, version.message, withVersion ? '/formatVersion' : undefined)] };
  }
  const validation = validateDocument(value);
  if (!validation.ok) {
    return { document: undefined, issues: validation.issues.map((issue) => blockingIssue('FORMAT_INVALID', issue.message, issue.path)) };
  }
  const document = validation.document;
  if (!wellFormed && !isWellFormedText(document)) {
    return { document: undefined, issues: [blockingIssue('FORMAT_INVALID', UNPAIRED_SURROGATE_MESSAGE, unpairedSurrogatePath(document))] };
  }
  const nodes = document.sheets.reduce((sum, sheet) => sum + sheet.nodes.length, 0);
  if (nodes > limits.maxNodes) {
    return { document: undefined, issues: [blockingIssue('too-many-nodes', `节点数 ${nodes} 超过上限 ${limits.maxNodes}`)] };
  }
  const deep = tooDeep(document, limits.maxDepth);
  if (deep.length > 0) return { document: undefined, issues: deep };
  return { document, issues: [noteIssue('info', FORMAT_VERSION_POLICY_ENTRY.code, FORMAT_VERSION_POLICY_ENTRY.message, 'none')] };
}
