// The shortcut help sheet: which keys each preset and view offers, grouped for reading.

import type { BindingView, KeyBinding } from './key-binding';
import { binding } from './key-binding';
import { DEFAULT_PRESET, STANDARD_PRESET } from './command-catalogue';

/** The groups of the shortcut sheet and the palette. */
export type ShortcutGroup = 'create' | 'structure' | 'navigate' | 'edit' | 'view' | 'system';
/** The views a shortcut entry shows in. */
export type ShortcutViews = 'both' | BindingView;

/** One line of the shortcut sheet. */
export interface ShortcutEntry {
  commandId: string;
  title: string;
  binding: KeyBinding;
  views: ShortcutViews;
  /** Absent: the entry holds in every preset. */
  presets?: readonly string[];
  group: ShortcutGroup;
}

/** The shown label of each group. */
export const GROUP_LABELS: Readonly<Record<ShortcutGroup, string>> = {
  create: '新建',
  structure: '结构',
  navigate: '导航',
  edit: '编辑',
  view: '视图',
  system: '系统',
};

/** The order of groups in the palette and on the sheet. */
export const PALETTE_GROUP_ORDER: readonly ShortcutGroup[] = ['create', 'structure', 'edit', 'view', 'navigate', 'system'];

function sheet(
  commandId: string,
  title: string,
  keys: string,
  views: ShortcutViews,
  group: ShortcutGroup,
  presets?: readonly string[],
): ShortcutEntry {
  const entry: ShortcutEntry = { commandId, title, binding: binding(keys), views, group };
  if (presets) entry.presets = presets;
  return entry;
}

const DEFAULT_ONLY = [DEFAULT_PRESET];
const STANDARD_ONLY = [STANDARD_PRESET];

/** Every line of the shortcut sheet, for all presets and views. */
export const SHORTCUT_ENTRIES: readonly ShortcutEntry[] = [
  sheet('palette.open', '打开命令面板', 'Mod+K', 'both', 'system'),
  sheet('help.shortcuts', '快捷键速查', 'Mod+Shift+/', 'both', 'system'),
  sheet('node.createSibling', '新建同级节点', 'Enter', 'both', 'create'),
  sheet('node.createChild', '新建子节点', 'Mod+Enter', 'both', 'create'),
  sheet('node.indent', '降级', 'Alt+Shift+Right', 'both', 'structure'),
  sheet('node.outdent', '升级', 'Alt+Shift+Left', 'both', 'structure'),
  sheet('node.moveUp', '上移', 'Alt+Shift+Up', 'both', 'structure'),
  sheet('node.moveDown', '下移', 'Alt+Shift+Down', 'both', 'structure'),
  sheet('node.editTitle', '编辑标题', 'F2', 'both', 'edit'),
  sheet('node.openNote', '打开或聚焦备注', 'Shift+Enter', 'both', 'edit'),
  sheet('relation.link', '建立关系', 'Mod+Shift+L', 'both', 'edit'),
  sheet('relation.selectFirst', '选择节点的关系线', 'Alt+R', 'mindmap', 'navigate'),
  sheet('node.exitNavigation', '退出节点导航模式', 'Esc', 'both', 'navigate'),
  sheet('view.focusBranch', '聚焦当前分支', 'Mod+.', 'both', 'view'),
  sheet('view.unfocusBranch', '退出一级聚焦', 'Mod+Shift+.', 'both', 'view'),
  sheet('view.toggleOutline', '切换脑图与大纲', 'Mod+\\', 'both', 'view'),
  sheet('document.saveNow', '立即保存并显示状态', 'Mod+S', 'both', 'system'),
  sheet('focus.moveOut', '移出编辑器（下一组件）', 'Tab', 'both', 'navigate', STANDARD_ONLY),
  sheet('focus.moveOutBackward', '移出编辑器（上一组件）', 'Shift+Tab', 'both', 'navigate', STANDARD_ONLY),
  sheet('outline.commitAndCreateSibling', '提交并新建同级', 'Enter', 'outline', 'create', DEFAULT_ONLY),
  sheet('mindmap.commitTitle', '提交标题并返回选中态', 'Enter', 'mindmap', 'edit', DEFAULT_ONLY),
  sheet('node.createChild', '新建子节点', 'Tab', 'mindmap', 'create', DEFAULT_ONLY),
  sheet('relation.next', '下一条关系线（选中关系线时）', 'Tab', 'mindmap', 'navigate', DEFAULT_ONLY),
  sheet('relation.previous', '上一条关系线（选中关系线时）', 'Shift+Tab', 'mindmap', 'navigate', DEFAULT_ONLY),
  sheet('node.indent', '降级', 'Tab', 'outline', 'structure', DEFAULT_ONLY),
  sheet('node.outdent', '升级', 'Shift+Tab', 'outline', 'structure', DEFAULT_ONLY),
  sheet('outline.collapseOrParent', '折叠或回到父节点', 'Left', 'outline', 'navigate'),
  sheet('outline.expandOrChild', '展开或进入子节点', 'Right', 'outline', 'navigate'),
];

/** The preset names the sheet knows; any other name is read as the standard preset. */
function sheetPreset(preset: string): string {
  return preset === DEFAULT_PRESET ? DEFAULT_PRESET : STANDARD_PRESET;
}

/** The entries of one view and preset, in list order. */
export function shortcutsFor(view: BindingView, preset: string): ShortcutEntry[] {
  const name = sheetPreset(preset);
  return SHORTCUT_ENTRIES.filter(
    (entry) =>
      (entry.presets === undefined || entry.presets.includes(name)) && (entry.views === 'both' || entry.views === view),
  );
}

/** What Tab does on a selected topic under the default preset. */
export function defaultTabCommand(view: BindingView): string {
  return view === 'outline' ? 'node.indent' : 'node.createChild';
}
