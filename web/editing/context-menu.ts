// What a right-click (or the Menu key) offers: the catalogue commands that apply to what was
// pressed, in sections named after the editor's menus, each with its short label and first key.

import type { CommandSpec } from './command-catalogue';
import { menuLabel, type MenuItem } from './menus';

/** What a context menu was opened on. */
export type ContextTarget = 'topic' | 'topics' | 'relation' | 'boundary' | 'summary' | 'canvas';

/** One section of a context menu. */
export interface ContextSection {
  label: string;
  items: MenuItem[];
}

const SECTIONS: Readonly<Record<ContextTarget, readonly { label: string; ids: readonly string[] }[]>> = {
  topic: [
    { label: '节点', ids: ['node.createSibling', 'node.createChild', 'node.editTitle', 'relation.link', 'relation.selectFirst', 'node.duplicate', 'node.delete'] },
    { label: '编辑', ids: ['clipboard.copy', 'clipboard.cut', 'clipboard.paste'] },
    { label: '结构', ids: ['node.outdent', 'node.indent', 'node.moveUp', 'node.moveDown', 'node.toggleCollapse', 'group.addBoundary', 'group.addSummary', 'group.removeBoundary', 'group.removeSummary', 'panel.move'] },
    { label: '视图', ids: ['view.focusBranch'] },
  ],
  topics: [
    { label: '节点', ids: ['relation.link', 'node.delete'] },
    { label: '编辑', ids: ['clipboard.copy', 'clipboard.cut'] },
    { label: '结构', ids: ['group.addBoundary', 'group.addSummary', 'panel.move'] },
  ],
  relation: [{ label: '关系线', ids: ['node.editTitle', 'relation.reverse', 'relation.resetCurve', 'node.delete'] }],
  boundary: [{ label: '外框', ids: ['node.editTitle', 'group.removeBoundary'] }],
  summary: [{ label: '概要', ids: ['node.editTitle', 'group.removeSummary'] }],
  canvas: [
    { label: '文档', ids: ['history.undo', 'history.redo'] },
    { label: '视图', ids: ['canvas.fit', 'canvas.zoomIn', 'canvas.zoomOut', 'view.unfocusBranch'] },
    { label: '帮助', ids: ['palette.open', 'help.shortcuts'] },
  ],
};

/** Labels that read better than the menu's on a relation or group. */
const ITEM_LABELS: Readonly<Partial<Record<ContextTarget, Readonly<Record<string, string>>>>> = {
  relation: { 'node.editTitle': '编辑标签', 'node.delete': '删除关系线' },
  boundary: { 'node.editTitle': '编辑标题', 'node.delete': '删除' },
  summary: { 'node.editTitle': '编辑标题', 'node.delete': '删除' },
};

/** The sections of the context menu for a target, over the commands of the preset in use. */
export function contextMenu(target: ContextTarget, commands: readonly CommandSpec[]): ContextSection[] {
  const byId = new Map(commands.map((command) => [command.id, command]));
  const out: ContextSection[] = [];
  for (const section of SECTIONS[target]) {
    const items: MenuItem[] = [];
    for (const id of section.ids) {
      const command = byId.get(id);
      if (!command) continue;
      items.push({ commandId: id, label: ITEM_LABELS[target]?.[id] ?? menuLabel(command), binding: command.bindings[0], risk: command.risk });
    }
    if (items.length > 0) out.push({ label: section.label, items });
  }
  return out;
}
