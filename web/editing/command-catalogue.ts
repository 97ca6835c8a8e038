// The command catalogue: every action of the editor with its title, the contexts it applies in,
// its default keys, its risk, the other ways to reach it, and what it does. The key dispatcher,
// the palette, the shortcut sheet, the menus and the conflict report are all derived from it, so
// a new command is one entry here.

import type { CommandRun } from './command-run-context';
import {
  collapseOrParent,
  commitAndCreateSibling,
  commitTitle,
  copyBranches,
  createChild,
  createSibling,
  deleteSelection,
  duplicate,
  editTitle,
  escapeEditing,
  exitNavigation,
  expandOrChild,
  fileAction,
  focusBranch,
  goHome,
  historyStep,
  leaveEditor,
  link,
  moveCursor,
  moveTopic,
  navigate,
  onCanvas,
  openDialog,
  pasteBranches,
  saveNow,
  switchView,
  toggleCollapse,
  unfocusBranch,
} from './command-runs';
import type { KeyBinding } from './key-binding';
import { binding, whileSelected } from './key-binding';
import { addGroup, removeGroup, resetRelationCurve, reverseRelation, selectFirstRelation, stepRelation } from './map-item-runs';
import { createSheet, openPanel, toggleSidebar } from './panel-runs';

/** `node`: a topic is selected and not edited; `text`: a title is edited; `ui`: elsewhere; `modal`: a dialog. */
export type CommandContext = 'ui' | 'node' | 'text' | 'modal';
/** `medium`: the command removes or replaces content. */
export type CommandRisk = 'low' | 'medium';
/** Ways other than keys to reach a command. */
export type CommandAlternative = 'palette' | 'menu' | 'touch' | 'breadcrumb';

/** One command of the catalogue. */
export interface CommandSpec {
  id: string;
  title: string;
  contexts: readonly CommandContext[];
  risk: CommandRisk;
  bindings: readonly KeyBinding[];
  alternatives: readonly CommandAlternative[];
  /** Keys the embedded web view would otherwise handle itself; the dispatcher claims them first. */
  browserInterceptRequired?: true;
  /** What the command does; false when it does not apply in the current state. */
  run: CommandRun;
}

/** The preset in which Tab creates a child in the map and indents in the outline. */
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
  run: CommandRun,
  alternatives: readonly CommandAlternative[] = PM,
  extra: { risk?: CommandRisk; intercept?: boolean } = {},
): CommandSpec {
  const entry: CommandSpec = { id, title, contexts, risk: extra.risk ?? 'low', bindings, alternatives, run };
  if (extra.intercept) entry.browserInterceptRequired = true;
  return entry;
}

const INTERCEPT = { intercept: true };

/** Every command of the editor, in the order the dispatcher tries them. */
export const COMMAND_CATALOGUE: readonly CommandSpec[] = [
  entry('palette.open', '打开命令面板', ALL, [binding('Mod+K')], openDialog('palette'), PM, INTERCEPT),
  entry('help.shortcuts', '快捷键速查', ALL, [binding('Mod+Shift+/')], openDialog('shortcuts')),
  entry('node.createSibling', '新建同级节点', NODE, [binding('Enter')], createSibling, PMT),
  entry('outline.commitAndCreateSibling', '提交并新建同级（大纲）', TEXT, [binding('Enter', 'outline')], commitAndCreateSibling, T),
  entry('mindmap.commitTitle', '提交标题并返回选中态（脑图）', TEXT, [binding('Enter', 'mindmap')], commitTitle, T),
  entry('node.createChild', '新建子节点', NODE_TEXT, [binding('Mod+Enter'), binding('Tab', 'mindmap')], createChild, PMT),
  entry('node.indent', '降级为前一兄弟的子节点', NODE_TEXT, [binding('Alt+Shift+Right'), binding('Tab', 'outline')], moveTopic((s, id) => s.indent(id)), PMT),
  entry('node.outdent', '升级到父节点之后', NODE_TEXT, [binding('Alt+Shift+Left'), binding('Shift+Tab', 'outline')], moveTopic((s, id, focus) => s.outdent(id, focus)), PMT),
  entry('node.moveUp', '上移', NODE_TEXT, [binding('Alt+Shift+Up')], moveTopic((s, id) => s.moveUp(id))),
  entry('node.moveDown', '下移', NODE_TEXT, [binding('Alt+Shift+Down')], moveTopic((s, id) => s.moveDown(id))),
  entry('node.duplicate', '创建分支副本', NODE, [binding('Mod+D')], duplicate, PMT, INTERCEPT),
  entry('node.editTitle', '编辑标题', NODE, [binding('F2')], editTitle),
  entry('text.cancelOrCommit', '结束编辑并返回选中态', TEXT, [binding('Esc')], escapeEditing),
  entry('node.openNote', '打开或聚焦备注', NODE_TEXT, [binding('Shift+Enter')], openPanel('note')),
  entry('relation.link', '建立关系', NODE, [binding('Mod+Shift+L')], link),
  entry('node.exitNavigation', '退出节点导航模式', NODE, [binding('Esc')], exitNavigation),
  entry('history.undo', '撤销', NODE_UI, [binding('Mod+Z')], historyStep('undo')),
  entry('history.redo', '重做', NODE_UI, [binding('Mod+Shift+Z'), binding('Mod+Y')], historyStep('redo')),
  entry('node.delete', '删除所选节点', NODE, [binding('Delete'), binding('Backspace')], deleteSelection, PMT, { risk: 'medium' }),
  entry('node.toggleCollapse', '折叠或展开', NODE, [binding('Mod+/')], toggleCollapse),
  entry('outline.collapseOrParent', '折叠或回到父节点（大纲）', NODE, [binding('Left', 'outline')], collapseOrParent),
  entry('outline.expandOrChild', '展开或进入子节点（大纲）', NODE, [binding('Right', 'outline')], expandOrChild),
  entry('view.focusBranch', '聚焦当前分支', NODE_TEXT_UI, [binding('Mod+.')], focusBranch, PMB),
  entry('view.unfocusBranch', '退出一级聚焦', NODE_TEXT_UI, [binding('Mod+Shift+.')], unfocusBranch, PMB),
  entry('view.toggleOutline', '切换脑图与大纲', NODE_TEXT_UI, [binding('Mod+\\')], switchView),
  entry('search.inDocument', '文档内查找', NODE_TEXT_UI, [binding('Mod+F')], openDialog('find'), PM, INTERCEPT),
  entry('selection.extendUp', '向上扩展选择（大纲）', NODE, [binding('Shift+Up', 'outline')], moveCursor('previous', true)),
  entry('selection.extendDown', '向下扩展选择（大纲）', NODE, [binding('Shift+Down', 'outline')], moveCursor('next', true)),
  entry('outline.focusPrevious', '上一行（大纲）', NODE, [binding('Up', 'outline')], moveCursor('previous')),
  entry('outline.focusNext', '下一行（大纲）', NODE, [binding('Down', 'outline')], moveCursor('next')),
  entry('outline.focusFirst', '首行（大纲）', NODE, [binding('Home', 'outline')], moveCursor('first')),
  entry('outline.focusLast', '末行（大纲）', NODE, [binding('End', 'outline')], moveCursor('last')),
  entry('mindmap.navigateUp', '空间导航 上（脑图）', NODE, [binding('Up', 'mindmap')], navigate('up')),
  entry('mindmap.navigateDown', '空间导航 下（脑图）', NODE, [binding('Down', 'mindmap')], navigate('down')),
  entry('mindmap.navigateLeft', '空间导航 左（脑图）', NODE, [binding('Left', 'mindmap')], navigate('left')),
  entry('mindmap.navigateRight', '空间导航 右（脑图）', NODE, [binding('Right', 'mindmap')], navigate('right')),
  entry('clipboard.copy', '复制', NODE, [binding('Mod+C')], copyBranches(false)),
  entry('clipboard.cut', '剪切', NODE, [binding('Mod+X')], copyBranches(true), PM, { risk: 'medium' }),
  entry('clipboard.paste', '粘贴', NODE, [binding('Mod+V')], pasteBranches('clipboard'), PM, { risk: 'medium' }),
  // Named by the document menu: pastes what the last copy kept in local storage, across restarts.
  entry('clipboard.pasteRecovery', '粘贴本机恢复剪贴板', NODE, [], pasteBranches('recovery'), PM, { risk: 'medium' }),
  entry('document.saveNow', '立即保存并显示状态', NODE_TEXT_UI, [binding('Mod+S')], saveNow, PM, INTERCEPT),
  entry('document.export', '导出', NODE_TEXT_UI, [binding('Mod+Shift+E')], openDialog('export')),
  entry('method.browse', '从思考方法开始', NODE_TEXT_UI, [], openDialog('methods')),
  entry('method.harvest', '收成思考方法', NODE_TEXT_UI, [], openDialog('harvest')),
  entry('document.home', '返回首页', NODE_TEXT_UI, [], goHome),
  entry('document.importFile', '导入文件', NODE_TEXT_UI, [], fileAction('import')),
  entry('document.exportPackageCopy', '导出脑图副本（含附件）', NODE_TEXT_UI, [], fileAction('exportPackage')),
  entry('canvas.zoomIn', '放大画布', NODE_UI, [binding('Mod+='), binding('Mod+Shift+='), binding('Mod+Plus')], onCanvas((v) => v.zoomIn()), PM, INTERCEPT),
  entry('canvas.zoomOut', '缩小画布', NODE_UI, [binding('Mod+-')], onCanvas((v) => v.zoomOut()), PM, INTERCEPT),
  entry('canvas.fit', '适应全图或聚焦范围', NODE_UI, [binding('Mod+0')], onCanvas((v) => v.fit()), PM, INTERCEPT),
  entry('group.addBoundary', '添加外框', NODE, [], addGroup('boundary')),
  entry('group.addSummary', '添加概要', NODE, [], addGroup('summary')),
  entry('group.removeBoundary', '移除外框', NODE, [], removeGroup('boundary')),
  entry('group.removeSummary', '移除概要', NODE, [], removeGroup('summary')),
  entry('relation.reverse', '反转关系线', NODE, [], reverseRelation),
  entry('relation.resetCurve', '恢复自动曲线', NODE, [], resetRelationCurve),
  entry('relation.selectFirst', '选择节点的关系线', NODE, [binding('Alt+R', 'mindmap')], selectFirstRelation),
  // Tab on a selected relation: the keys that make a child on a topic step through the topic's relations.
  entry('relation.next', '下一条关系线', NODE, [whileSelected(binding('Tab', 'mindmap'), 'relation')], stepRelation(1), ['palette']),
  entry('relation.previous', '上一条关系线', NODE, [whileSelected(binding('Shift+Tab', 'mindmap'), 'relation')], stepRelation(-1), ['palette']),
  entry('panel.move', '移动到…', NODE, [], openDialog('move')),
  entry('panel.properties', '节点属性', NODE_TEXT_UI, [], openPanel('properties')),
  entry('view.toggleSidebar', '显示或隐藏边栏', NODE_TEXT_UI, [], toggleSidebar),
  entry('view.mapStyle', '图面样式', NODE_TEXT_UI, [], openPanel('mapStyle')),
  entry('sheet.create', '新建图页', NODE_TEXT_UI, [], createSheet),
  entry('sheet.manage', '管理图页', NODE_TEXT_UI, [], openDialog('sheets')),
  entry('document.print', '打印导图', NODE_TEXT_UI, [], fileAction('print')),
  entry('app.settings', '设置', NODE_TEXT_UI, [], fileAction('settings')),
  // The keyboard's way to the menu a right-click opens, at the selected topic or item.
  entry('menu.context', '打开上下文菜单', NODE_UI, [binding('ContextMenu'), binding('Shift+F10')], openDialog('contextMenu')),
];

/** Only in the standard preset: Tab and Shift+Tab leave the editor like in any other form. */
export const STANDARD_PRESET_EXTRAS: readonly CommandSpec[] = [
  entry('focus.moveOut', '移出编辑器到下一个界面组件（标准预设）', NODE_TEXT, [binding('Tab')], leaveEditor(false), []),
  entry('focus.moveOutBackward', '移出编辑器到上一个界面组件（标准预设）', NODE_TEXT, [binding('Shift+Tab')], leaveEditor(true), []),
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

/** The command with this id in either preset, or undefined. */
export function findCommand(id: string): CommandSpec | undefined {
  return BY_ID.get(id);
}
