// The conflict report: two commands that answer the same keys in the same context and view. A
// binding limited to a selected relation, boundary or summary comes before the same keys without
// that limit, so only bindings with the same limit (or both without) can clash.

import type { CommandContext, CommandSpec } from './command-catalogue';
import type { BindingItem, BindingView } from './key-binding';
import { bindingSignature } from './key-binding';

/** Two commands that answer the same keys in the same context, where their views can meet. */
export interface BindingConflict {
  signature: string;
  context: CommandContext;
  view: BindingView | 'both';
  commandIds: [string, string];
}

interface Use {
  commandId: string;
  context: CommandContext;
  signature: string;
  view: BindingView | undefined;
  item: BindingItem | undefined;
}

/** Every pair of commands, in list order, whose bindings clash in a context and view. */
export function findConflicts(commands: readonly Pick<CommandSpec, 'id' | 'contexts' | 'bindings'>[]): BindingConflict[] {
  const uses: Use[] = [];
  for (const command of commands) {
    for (const context of command.contexts) {
      for (const b of command.bindings) {
        uses.push({ commandId: command.id, context, signature: bindingSignature(b), view: b.view, item: b.item });
      }
    }
  }
  // Bucket by context and signature so that only candidate pairs are compared, in list order.
  const buckets = new Map<string, number[]>();
  uses.forEach((use, index) => {
    const key = `${use.context}\u0000${use.signature}`;
    const bucket = buckets.get(key);
    if (bucket) bucket.push(index);
    else buckets.set(key, [index]);
  });
  const pairs: [number, number][] = [];
  for (const bucket of buckets.values()) {
    for (let i = 0; i < bucket.length; i += 1) {
      for (let j = i + 1; j < bucket.length; j += 1) pairs.push([bucket[i]!, bucket[j]!]);
    }
  }
  pairs.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const conflicts: BindingConflict[] = [];
  for (const [i, j] of pairs) {
    const first = uses[i]!;
    const second = uses[j]!;
    if (first.commandId === second.commandId) continue;
    if (first.view !== undefined && second.view !== undefined && first.view !== second.view) continue;
    if (first.item !== second.item) continue;
    conflicts.push({
      signature: first.signature,
      context: first.context,
      view: first.view ?? second.view ?? 'both',
      commandIds: [first.commandId, second.commandId],
    });
  }
  return conflicts;
}
