// Grouping of commands for the palette: the group a command has on the shortcut sheet, else a
// fixed fallback, else "system".

import type { CommandSpec } from './command-catalogue';
import type { BindingView } from './key-binding';
import type { ShortcutGroup } from './shortcut-sheet';
import { GROUP_LABELS, PALETTE_GROUP_ORDER, shortcutsFor } from './shortcut-sheet';

/** One group of the palette, with its commands in catalogue order. */
export interface PaletteGroup {
  id: ShortcutGroup;
  label: string;
  commands: CommandSpec[];
}

const FALLBACK_GROUPS: ReadonlyMap<string, ShortcutGroup> = new Map<string, ShortcutGroup>([
  ['stage.open', 'system'],
  ['node.duplicate', 'create'],
  ['clipboard.pasteRecovery', 'edit'],
  ['node.delete', 'edit'],
  ['node.toggleCollapse', 'structure'],
  ['group.addBoundary', 'structure'],
  ['group.addSummary', 'structure'],
  ['group.removeBoundary', 'structure'],
  ['group.removeSummary', 'structure'],
  ['history.undo', 'edit'],
  ['history.redo', 'edit'],
  ['outline.collapseOrParent', 'navigate'],
  ['outline.expandOrChild', 'navigate'],
  ['sheet.create', 'create'],
  ['sheet.manage', 'system'],
  ['ai.new', 'create'],
  ['ai.branch', 'edit'],
  ['ai.photoBranch', 'edit'],
  ['ai.presentation', 'system'],
  ['ai.tasks', 'system'],
  ['document.home', 'system'],
  ['document.quickSwitch', 'system'],
  ['document.share', 'system'],
  ['document.print', 'system'],
  ['document.migrationReport', 'system'],
  ['view.toggleSidebar', 'view'],
  ['view.toggleMinimap', 'view'],
  ['view.structure', 'view'],
  ['view.mapStyle', 'view'],
  ['method.browse', 'create'],
  ['method.harvest', 'create'],
  ['app.settings', 'system'],
  ['panel.move', 'structure'],
  ['panel.properties', 'edit'],
]);

/** The group of a command the shortcut sheet does not list. */
export function fallbackGroup(commandId: string): ShortcutGroup {
  const fixed = FALLBACK_GROUPS.get(commandId);
  if (fixed) return fixed;
  if (commandId.startsWith('outline.focus') || commandId.startsWith('mindmap.navigate')) return 'navigate';
  return 'system';
}

/** The commands grouped for the palette, in palette order, without empty groups. */
export function paletteGroups(commands: readonly CommandSpec[], view: BindingView, preset: string): PaletteGroup[] {
  const sheetGroups = new Map<string, ShortcutGroup>();
  for (const entry of shortcutsFor(view, preset)) {
    if (!sheetGroups.has(entry.commandId)) sheetGroups.set(entry.commandId, entry.group);
  }
  const members = new Map<ShortcutGroup, CommandSpec[]>();
  for (const command of commands) {
    const group = sheetGroups.get(command.id) ?? fallbackGroup(command.id);
    let list = members.get(group);
    if (!list) members.set(group, (list = []));
    list.push(command);
  }
  return PALETTE_GROUP_ORDER.flatMap((id) => {
    const list = members.get(id);
    return list && list.length > 0 ? [{ id, label: GROUP_LABELS[id], commands: list }] : [];
  });
}
