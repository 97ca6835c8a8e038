// The editor's five menus. A menu names commands by id; entries whose command the catalogue does
// not carry (features this build does not have) are left out rather than shown dead.

import type { CommandSpec } from './command-catalogue';
import type { KeyBinding } from './key-binding';

/** One menu by id, label and command ids. */
export interface MenuDefinition {
  id: 'document' | 'node' | 'structure' | 'view' | 'help';
  label: string;
  commandIds: readonly string[];
}

/** A menu entry for a catalogue command. */
export interface MenuItem {
  commandId: string;
  label: string;
  binding: KeyBinding | undefined;
  risk: CommandSpec['risk'];
}

/** A menu as shown: its entries for the commands the catalogue carries. */
export interface Menu {
  id: MenuDefinition['id'];
  label: string;
  items: MenuItem[];
}

/** The editor's five menus in order. */
export const MENU_DEFINITIONS: readonly MenuDefinition[] = [
  {
    id: 'document',
    label: '文档',
    commandIds: [
      'document.home',
      'ai.new',
      'ai.tasks',
      'ai.presentation',
      'stage.open',
      'method.browse',
      'method.harvest',
      'document.saveNow',
      'document.export',
      'document.importFile',
      'document.exportPackageCopy',
      'document.print',
      'clipboard.pasteRecovery',
      'history.undo',
      'history.redo',
      'search.inDocument',
      'document.share',
      'sheet.create',
      'sheet.manage',
      'app.settings',
    ],
  },
  {
    id: 'node',
    label: '节点',
    commandIds: [
      'ai.branch',
      'ai.photoBranch',
      'node.createSibling',
      'node.createChild',
      'node.editTitle',
      'node.openNote',
      'panel.properties',
      'relation.link',
      'relation.selectFirst',
      'node.delete',
    ],
  },
  {
    id: 'structure',
    label: '结构',
    commandIds: [
      'node.outdent',
      'node.indent',
      'node.moveUp',
      'node.moveDown',
      'node.toggleCollapse',
      'group.addBoundary',
      'group.addSummary',
      'panel.move',
    ],
  },
  { id: 'view', label: '视图', commandIds: ['view.focusBranch', 'view.unfocusBranch', 'view.toggleMinimap', 'view.toggleSidebar', 'view.mapStyle'] },
  { id: 'help', label: '帮助', commandIds: ['palette.open', 'help.shortcuts'] },
];

const MENU_LABELS: ReadonlyMap<string, string> = new Map([
  ['stage.open', '演说工作区'],
  ['ai.new', 'AI 新建脑图'],
  ['ai.branch', 'AI 修改此分支'],
  ['ai.photoBranch', 'AI 选图补子分支'],
  ['ai.presentation', 'AI 生成演说路线'],
  ['ai.tasks', 'AI 任务'],
  ['document.home', '返回首页'],
  ['document.quickSwitch', '快速切换文档'],
  ['document.saveNow', '保存'],
  ['document.export', '导出'],
  ['document.print', '打印…'],
  ['document.migrationReport', '查看迁移报告'],
  ['history.undo', '撤销'],
  ['history.redo', '重做'],
  ['search.inDocument', '查找'],
  ['node.createSibling', '新建同级'],
  ['node.createChild', '新建子节点'],
  ['node.editTitle', '编辑标题'],
  ['node.openNote', '备注'],
  ['relation.link', '建立关系'],
  ['relation.selectFirst', '选择关系线'],
  ['node.delete', '删除'],
  ['node.outdent', '升级'],
  ['node.indent', '降级'],
  ['node.moveUp', '上移'],
  ['node.moveDown', '下移'],
  ['node.duplicate', '创建分支副本'],
  ['node.toggleCollapse', '折叠或展开'],
  ['group.addBoundary', '添加外框'],
  ['group.addSummary', '添加概要'],
  ['group.removeBoundary', '移除外框'],
  ['group.removeSummary', '移除概要'],
  ['view.focusBranch', '聚焦分支'],
  ['view.unfocusBranch', '退出一级'],
  ['view.toggleSidebar', '显示或隐藏边栏'],
  ['view.toggleMinimap', '导航小地图'],
  ['view.structure', '布局与结构'],
  ['view.mapStyle', '图面样式'],
  ['palette.open', '命令面板'],
  ['help.shortcuts', '快捷键速查'],
  ['clipboard.copy', '复制'],
  ['clipboard.cut', '剪切'],
  ['clipboard.paste', '粘贴'],
  ['clipboard.pasteRecovery', '粘贴本机恢复剪贴板'],
  ['canvas.zoomIn', '放大'],
  ['canvas.zoomOut', '缩小'],
  ['canvas.fit', '适应'],
  ['panel.properties', '节点属性'],
  ['panel.move', '移动到…'],
  ['document.share', '分享与协作'],
  ['method.browse', '从思考方法开始'],
  ['method.harvest', '收成思考方法'],
  ['app.settings', '设置'],
]);

/** The short form used in menus, else the catalogue title. */
export function menuLabel(command: Pick<CommandSpec, 'id' | 'title'>): string {
  return MENU_LABELS.get(command.id) ?? command.title;
}

/** The menus over a catalogue; commands it lacks are left out, and so are menus left empty. */
export function buildMenus(commands: readonly CommandSpec[]): Menu[] {
  const byId = new Map(commands.map((command) => [command.id, command]));
  const menus: Menu[] = [];
  for (const definition of MENU_DEFINITIONS) {
    const items: MenuItem[] = [];
    for (const id of definition.commandIds) {
      const command = byId.get(id);
      if (!command) continue;
      items.push({ commandId: id, label: menuLabel(command), binding: command.bindings[0], risk: command.risk });
    }
    if (items.length > 0) menus.push({ id: definition.id, label: definition.label, items });
  }
  return menus;
}
