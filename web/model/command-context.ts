// What every command handler works with: the kernel state, the running transaction, and the
// lookups and writes shared by all commands.

import type { CommandFailure, CommandSuccess } from './command-types';
import { fail } from './command-types';
import { hasOwn, setOwn } from './json-data';
import type { KernelState, NodeState, SheetState } from './kernel-state';
import { projectState } from './kernel-state';
import type { Transaction } from './transaction';
import type { Extensions, JsonValue } from './types';
import { validateDocument } from './validate-document';

/** What a command handler works with: the state, the running transaction and the shared lookups and writes. */
export class CommandContext {
  constructor(
    readonly state: KernelState,
    readonly tx: Transaction,
  ) {}

  sheet(sheetId: unknown): SheetState | CommandFailure {
    const sheet = typeof sheetId === 'string' ? this.state.sheets.get(sheetId) : undefined;
    return sheet ?? fail('SHEET_NOT_FOUND', `图页 ${String(sheetId)} 不存在`);
  }

  /** The node and its sheet, or the failure of the sheet or node lookup. */
  node(sheetId: unknown, nodeId: unknown): { sheet: SheetState; node: NodeState } | CommandFailure {
    const sheet = this.sheet(sheetId);
    if ('ok' in sheet) return sheet;
    const node = typeof nodeId === 'string' ? sheet.nodes.get(nodeId) : undefined;
    if (!node) return fail('NODE_NOT_FOUND', `节点 ${String(nodeId)} 不存在`);
    return { sheet, node };
  }

  /** The failure for an id that cannot be used for something new, or null. */
  newIdError(id: unknown, alsoTaken?: ReadonlySet<string>): CommandFailure | null {
    if (typeof id !== 'string' || id === '') return fail('DUPLICATE_ID', '业务 ID 不能为空');
    if (this.state.ids.has(id) || alsoTaken?.has(id)) return fail('DUPLICATE_ID', `业务 ID ${id} 已存在`);
    return null;
  }

  /** Adds a freshly made node record to the sheet. */
  addNode(sheet: SheetState, node: NodeState): void {
    this.tx.markCreated(node);
    this.tx.mapSet(sheet.nodes, node.id, node);
  }

  /**
   * Changes fields of a node in place (undefined removes a field). Node records never leave the
   * kernel uncopied, and every write goes through the journal, so in-place changes are safe and
   * spare a copy of the record per command.
   */
  updateNode(node: NodeState, changes: Partial<NodeState>): NodeState {
    for (const key of Object.keys(changes) as (keyof NodeState & string)[]) {
      this.tx.set(node, key, changes[key] as never);
    }
    return node;
  }

  setNodeExtension(node: NodeState, key: string, value: JsonValue | undefined): NodeState {
    return this.updateNode(node, { extensions: withExtension(node.extensions, key, value) });
  }

  setSheetExtension(sheet: SheetState, key: string, value: JsonValue | undefined): void {
    this.tx.set(sheet, 'extensions', withExtension(sheet.extensions, key, value));
  }

  setDocumentExtension(key: string, value: JsonValue | undefined): void {
    this.tx.set(this.state, 'extensions', withExtension(this.state.extensions, key, value));
  }

  addId(id: string): void {
    this.tx.setAdd(this.state.ids, id);
  }

  removeId(id: string): void {
    this.tx.setDelete(this.state.ids, id);
  }

  /** Validates the whole document as it now stands. */
  documentIsValid(): boolean {
    return validateDocument(projectState(this.state)).ok;
  }
}

/**
 * A copy of `extensions` with `key` set, or removed when `value` is undefined; an extensions
 * object left empty disappears (undefined).
 */
export function withExtension(
  extensions: Extensions | undefined,
  key: string,
  value: JsonValue | undefined,
): Extensions | undefined {
  if (value === undefined && (!extensions || !hasOwn(extensions, key))) return extensions;
  const next: Extensions = {};
  let placed = false;
  for (const existing of Object.keys(extensions ?? {})) {
    if (existing !== key) {
      setOwn(next, existing, extensions![existing]);
    } else if (value !== undefined) {
      setOwn(next, key, value); // keeps the key where it was
      placed = true;
    }
  }
  if (!placed && value !== undefined) setOwn(next, key, value);
  return Object.keys(next).length > 0 ? next : undefined;
}

/** The outcome of an applied command: the changed topics, each once, and the one to focus. */
export function success(affectedNodeIds: string[], focusNodeId?: string): CommandSuccess {
  const unique = affectedNodeIds.length > 1 ? [...new Set(affectedNodeIds)] : affectedNodeIds;
  const outcome: CommandSuccess = { ok: true, appliedTo: 'memory', affectedNodeIds: unique };
  if (focusNodeId !== undefined) outcome.focusNodeId = focusNodeId;
  return outcome;
}

/** A refusal naming the field when the value is not a string, else null. */
export function textError(value: unknown, field: string): CommandFailure | null {
  return typeof value === 'string' ? null : fail('COMMAND_REJECTED', `${field} 必须是字符串`);
}
