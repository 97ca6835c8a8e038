// From a key event to the command it runs, in the editor's current context and view.

import type { CommandContext, CommandSpec } from './command-catalogue';
import { catalogueForPreset } from './command-catalogue';
import type { BindingItem, BindingView, KeyEventLike, Platform } from './key-binding';
import { matchesEvent } from './key-binding';

/**
 * The first catalogue command, in order, for the context whose binding fits the view and event.
 * While a relation, boundary or summary is selected (`selected`), a binding limited to that kind of
 * item comes before every binding without such a limit.
 */
export function resolveKeyCommand(
  event: KeyEventLike,
  context: CommandContext,
  view: BindingView,
  preset: string,
  platform: Platform,
  selected: BindingItem | null = null,
): CommandSpec | null {
  let general: CommandSpec | null = null;
  for (const command of catalogueForPreset(preset)) {
    if (!command.contexts.includes(context)) continue;
    for (const b of command.bindings) {
      if (b.view !== undefined && b.view !== view) continue;
      if (b.item !== undefined && b.item !== selected) continue;
      if (!matchesEvent(event, b, platform)) continue;
      if (b.item !== undefined) return command;
      // With no item selected nothing can come before the first general match.
      if (selected === null) return command;
      general ??= command;
    }
  }
  return general;
}
