// The command catalogue: every action of the editor with its title, the contexts it applies in,
// its default keys, its risk and the other ways to reach it. The dispatcher, the palette, the
// shortcut sheet, the menus and the conflict report are all derived from it.

import type { KeyBinding } from './key-binding';
import { binding } from './key-binding';

/** `node`: a topic is selected and not edited; `text`: a title is edited; `ui`: elsewhere; `modal`: a dialog. */
export type CommandContext = 'ui' | 'node' | 'text' | 'modal';
export type CommandRisk = 'low' | 'medium';
export type CommandAlternative = 'palette' | 'menu' | 'touch' | 'breadcrumb';

export interface CommandSpec {
  id: string;
  title: string;
  contexts: readonly CommandContext[];
  risk: CommandRisk;
  bindings: readonly KeyBinding[];
  alternatives: readonly CommandAlternative[];
  /** Keys the embedded web view would otherwise handle itself; the dispatcher claims them first. */
  browserInterceptRequired?: true;
}

export const DEFAULT_PRESET = 'nodera-default';
/** The name the help sheet uses for the preset in which Tab leaves the editor. */
export const STANDARD_PRESET = 'standard-tab';

const ALL: readonly CommandContext[] = ['ui', 'node', 'text', 'modal'];
const NODE: readonly CommandContext[] = ['node'];
const TEXT: readonly CommandContext[] = ['text'];
const NODE_TEXT: readonly CommandContext[] = ['node', 'text'];
const NODE_UI: readonly CommandContext[] = ['node', 'ui'];
const NODE_TEXT_UI: readonly CommandContext[] = ['node', 'text', 'ui'];

const PM: readonly CommandAlternative[] = ['palette', 'menu'];
const PMT: readonly CommandAlternative[] = ['palette', 'menu', 'touch'];
const PMB: readonly CommandAlternative[] = ['palette', 'menu', 'breadcrumb'];
const T: readonly CommandAlternative[] = ['touch'];

function entry(
  id: string,
  title: string,
  contexts: readonly CommandContext[],
  bindings: readonly KeyBinding[],
  alternatives: readonly CommandAlternative[] = PM,
  extra: { risk?: CommandRisk; intercept?: boolean } = {},
): CommandSpec {
  const entry: CommandSpec = { id, title, contexts, risk: extra.risk ?? 'low', bindings, alternatives };
  if (extra.intercept) entry.browserInterceptRequired = true;
  return entry;
}

const INTERCEPT = { intercept: true };

export const COMMAND_CATALOGUE: readonly CommandSpec[] = [
  entry('palette.open', '打开命令面板', ALL, [binding('Mod+K')], PM, INTERCEPT),
  entry('help.shortcuts', '快捷键速查', ALL, [binding('Mod+Shift+/')]),
  entry('node.createSibling', '新建同级节点', NODE, [binding('Enter')], PMT),
  entry('outline.commitAndCreateSibling', '提交并新建同级（大纲）', TEXT, [binding('Enter', 'outline')], T),
  entry('mindmap.commitTitle', '提交标题并返回选中态（脑图）', TEXT, [binding('Enter', 'mindmap')], T),
  entry('node.createChild', '新建子节点', NODE_TEXT, [binding('Mod+Enter'), binding('Tab', 'mindmap')], PMT),
  entry('node.indent', '降级为前一兄弟的子节点', NODE_TEXT, [binding('Alt+Shift+Right'), binding('Tab', 'outline')], PMT),
  entry('node.outdent', '升级到父节点之后', NODE_TEXT, [binding('Alt+Shift+Left'), binding('Shift+Tab', 'outline')], PMT),
  entry('node.moveUp', '上移', NODE_TEXT, [binding('Alt+Shift+Up')]),
  entry('node.moveDown', '下移', NODE_TEXT, [binding('Alt+Shift+Down')]),
  entry('node.duplicate', '创建分支副本', NODE, [binding('Mod+D')], PMT, INTERCEPT),
  entry('node.editTitle', '编辑标题', NODE, [binding('F2')]),
  entry('text.cancelOrCommit', '结束编辑并返回选中态', TEXT, [binding('Esc')]),
  entry('node.openNote', '打开或聚焦备注', NODE_TEXT, [binding('Shift+Enter')]),
  entry('relation.link', '建立关系', NODE, [binding('Mod+Shift+L')]),
  entry('node.exitNavigation', '退出节点导航模式', NODE, [binding('Esc')]),
  entry('history.undo', '撤销', NODE_UI, [binding('Mod+Z')]),
  entry('history.redo', '重做', NODE_UI, [binding('Mod+Shift+Z'), binding('Mod+Y')]),
  entry('node.delete', '删除所选节点', NODE, [binding('Delete'), binding('Backspace')], PMT, { risk: 'medium' }),
  entry('node.toggleCollapse', '折叠或展开', NODE, [binding('Mod+/')]),
  entry('outline.collapseOrParent', '折叠或回到父节点（大纲）', NODE, [binding('Left', 'outline')]),
  entry('outline.expandOrChild', '展开或进入子节点（大纲）', NODE, [binding('Right', 'outline')]),
  entry('view.focusBranch', '聚焦当前分支', NODE_TEXT_UI, [binding('Mod+.')], PMB),
  entry('view.unfocusBranch', '退出一级聚焦', NODE_TEXT_UI, [binding('Mod+Shift+.')], PMB),
  entry('view.toggleOutline', '切换脑图与大纲', NODE_TEXT_UI, [binding('Mod+\\')]),
  entry('search.inDocument', '文档内查找', NODE_TEXT_UI, [binding('Mod+F')], PM, INTERCEPT),
  entry('selection.extendUp', '向上扩展选择（大纲）', NODE, [binding('Shift+Up', 'outline')]),
  entry('selection.extendDown', '向下扩展选择（大纲）', NODE, [binding('Shift+Down', 'outline')]),
  entry('outline.focusPrevious', '上一行（大纲）', NODE, [binding('Up', 'outline')]),
  entry('outline.focusNext', '下一行（大纲）', NODE, [binding('Down', 'outline')]),
  entry('outline.focusFirst', '首行（大纲）', NODE, [binding('Home', 'outline')]),
  entry('outline.focusLast', '末行（大纲）', NODE, [binding('End', 'outline')]),
  entry('mindmap.navigateUp', '空间导航 上（脑图）', NODE, [binding('Up', 'mindmap')]),
  entry('mindmap.navigateDown', '空间导航 下（脑图）', NODE, [binding('Down', 'mindmap')]),
  entry('mindmap.navigateLeft', '空间导航 左（脑图）', NODE, [binding('Left', 'mindmap')]),
  entry('mindmap.navigateRight', '空间导航 右（脑图）', NODE, [binding('Right', 'mindmap')]),
  entry('clipboard.copy', '复制', NODE, [binding('Mod+C')]),
  entry('clipboard.cut', '剪切', NODE, [binding('Mod+X')], PM, { risk: 'medium' }),
  entry('clipboard.paste', '粘贴', NODE, [binding('Mod+V')], PM, { risk: 'medium' }),
  // Named by the document menu: pastes what the last copy kept in local storage, across restarts.
  entry('clipboard.pasteRecovery', '粘贴本机恢复剪贴板', NODE, [], PM, { risk: 'medium' }),
  entry('document.saveNow', '立即保存并显示状态', NODE_TEXT_UI, [binding('Mod+S')], PM, INTERCEPT),
  entry('document.export', '导出', NODE_TEXT_UI, [binding('Mod+Shift+E')]),
  entry('canvas.zoomIn', '放大画布', NODE_UI, [binding('Mod+='), binding('Mod+Shift+='), binding('Mod+Plus')], PM, INTERCEPT),
  entry('canvas.zoomOut', '缩小画布', NODE_UI, [binding('Mod+-')], PM, INTERCEPT),
  entry('canvas.fit', '适应全图或聚焦范围', NODE_UI, [binding('Mod+0')], PM, INTERCEPT),
];

/** Only in the standard preset: Tab and Shift+Tab leave the editor like in any other form. */
export const STANDARD_PRESET_EXTRAS: readonly CommandSpec[] = [
  entry('focus.moveOut', '移出编辑器到下一个界面组件（标准预设）', NODE_TEXT, [binding('Tab')], []),
  entry('focus.moveOutBackward', '移出编辑器到上一个界面组件（标准预设）', NODE_TEXT, [binding('Shift+Tab')], []),
];

let standardCatalogue: readonly CommandSpec[] | undefined;

/** The catalogue as a preset sees it; any name other than the default is the standard preset. */
export function catalogueForPreset(preset: string): readonly CommandSpec[] {
  if (preset === DEFAULT_PRESET) return COMMAND_CATALOGUE;
  standardCatalogue ??= [
    ...COMMAND_CATALOGUE.map((spec) => ({ ...spec, bindings: spec.bindings.filter((b) => b.key !== 'Tab') })),
    ...STANDARD_PRESET_EXTRAS,
  ];
  return standardCatalogue;
}

const BY_ID: ReadonlyMap<string, CommandSpec> = new Map(
  [...COMMAND_CATALOGUE, ...STANDARD_PRESET_EXTRAS].map((spec) => [spec.id, spec]),
);

export function findCommand(id: string): CommandSpec | undefined {
  return BY_ID.get(id);
}
