// From a key event to the command it runs, in the editor's current context and view.

import type { CommandContext, CommandSpec } from './command-catalogue';
import { catalogueForPreset } from './command-catalogue';
import type { BindingView, KeyEventLike, Platform } from './key-binding';
import { matchesEvent } from './key-binding';

/** The first catalogue command, in order, for the context whose binding fits the view and event. */
export function resolveKeyCommand(
  event: KeyEventLike,
  context: CommandContext,
  view: BindingView,
  preset: string,
  platform: Platform,
): CommandSpec | null {
  for (const command of catalogueForPreset(preset)) {
    if (!command.contexts.includes(context)) continue;
    for (const b of command.bindings) {
      if (b.view !== undefined && b.view !== view) continue;
      if (matchesEvent(event, b, platform)) return command;
    }
  }
  return null;
}
