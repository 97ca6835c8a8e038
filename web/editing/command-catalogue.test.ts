import { describe, expect, it } from 'vitest';
import { findConflicts } from './binding-conflicts';
import type { CommandSpec } from './command-catalogue';
import { COMMAND_CATALOGUE, DEFAULT_PRESET, STANDARD_PRESET, catalogueForPreset } from './command-catalogue';
import { binding, formatBinding, matchesEvent, whileSelected } from './key-binding';
import type { BindingItem, BindingView, KeyBinding, KeyEventLike, Platform } from './key-binding';
import { buildMenus } from './menus';
import { paletteGroups } from './palette-groups';
import { resolveKeyCommand } from './resolve-key-command';
import { defaultTabCommand, shortcutsFor } from './shortcut-sheet';

function key(init: Partial<KeyEventLike> & { key: string }): KeyEventLike {
  return { ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...init };
}

describe('presets', () => {
  it('the standard preset drops every Tab binding and appends the two focus commands', () => {
    const standard = catalogueForPreset(STANDARD_PRESET);
    expect(standard.flatMap((c) => c.bindings.filter((b) => b.key === 'Tab').map(() => c.id))).toEqual([
      'focus.moveOut',
      'focus.moveOutBackward',
    ]);
    expect(standard.find((c) => c.id === 'node.createChild')!.bindings).toEqual([binding('Mod+Enter')]);
    expect(standard.slice(-2).map((c) => c.id)).toEqual(['focus.moveOut', 'focus.moveOutBackward']);
    expect(catalogueForPreset('anything-else')).toBe(standard);
    expect(catalogueForPreset(DEFAULT_PRESET)).toBe(COMMAND_CATALOGUE);
  });

  it('the default catalogue has no conflicting keys in either preset', () => {
    expect(findConflicts(catalogueForPreset(DEFAULT_PRESET))).toEqual([]);
    expect(findConflicts(catalogueForPreset(STANDARD_PRESET))).toEqual([]);
  });

  it('marks the keys the web view would take for itself', () => {
    const intercepted = COMMAND_CATALOGUE.filter((c) => c.browserInterceptRequired).map((c) => c.id);
    expect(intercepted).toEqual([
      'palette.open',
      'node.duplicate',
      'search.inDocument',
      'document.saveNow',
      'canvas.zoomIn',
      'canvas.zoomOut',
      'canvas.fit',
    ]);
  });
});

describe('default bindings', () => {
  // A press as a US keyboard sends it: a shifted symbol arrives as its shifted character.
  const SHIFTED: Readonly<Record<string, [string, string]>> = { '/': ['?', 'Slash'], '.': ['>', 'Period'], '=': ['+', 'Equal'] };
  function press(b: KeyBinding, platform: Platform): KeyEventLike {
    const shifted = b.shift ? SHIFTED[b.key] : undefined;
    const key = shifted ? shifted[0] : b.shift && /^[a-z]$/.test(b.key) ? b.key.toUpperCase() : b.key;
    const mac = platform === 'mac';
    return { key, code: shifted?.[1], ctrlKey: b.mod && !mac, metaKey: b.mod && mac, shiftKey: b.shift, altKey: b.alt };
  }
  const VIEWS: readonly BindingView[] = ['mindmap', 'outline'];
  const uses = [DEFAULT_PRESET, STANDARD_PRESET].flatMap((preset) =>
    catalogueForPreset(preset).flatMap((command) =>
      command.contexts.flatMap((context) =>
        command.bindings.flatMap((b) => (b.view ? [b.view] : VIEWS).map((view) => ({ preset, command, context, b, view }))),
      ),
    ),
  );

  it.each(['windows', 'mac'])('in every preset, context and view each binding reaches its own command and no other (%s)', (platform) => {
    expect(uses.length).toBeGreaterThan(COMMAND_CATALOGUE.length);
    const wrong: string[] = [];
    for (const { preset, command, context, b, view } of uses) {
      const event = press(b, platform);
      // A binding limited to a selected item is pressed with that item selected, and only bindings
      // with the same limit compete with it.
      const answering = catalogueForPreset(preset).filter(
        (c) =>
          c.contexts.includes(context) &&
          c.bindings.some((x) => (x.view === undefined || x.view === view) && x.item === b.item && matchesEvent(event, x, platform)),
      );
      const resolved = resolveKeyCommand(event, context, view, preset, platform, b.item ?? null)?.id;
      if (resolved !== command.id || answering.length !== 1) {
        wrong.push(`${preset} ${context} ${view} ${formatBinding(b, platform)}: ${command.id} → ${answering.map((c) => c.id).join(', ') || 'nothing'}`);
      }
    }
    expect(wrong).toEqual([]);
  });
});

describe('findConflicts', () => {
  const spec = (id: string, contexts: CommandSpec['contexts'], ...bindings: CommandSpec['bindings']) => ({ id, contexts, bindings });

  it('reports same keys in the same context when the views can meet', () => {
    const commands = [
      spec('a', ['node', 'text'], binding('Enter')),
      spec('b', ['node'], binding('Enter', 'outline')),
      spec('c', ['node'], binding('Enter', 'mindmap')),
      spec('d', ['text'], binding('Mod+Enter')),
      spec('e', ['ui'], binding('Enter')),
    ];
    expect(findConflicts(commands)).toEqual([
      { signature: 'Enter', context: 'node', view: 'outline', commandIds: ['a', 'b'] },
      { signature: 'Enter', context: 'node', view: 'mindmap', commandIds: ['a', 'c'] },
    ]);
  });

  it('does not report a command against itself, nor different views', () => {
    const commands = [
      spec('a', ['node'], binding('Tab', 'outline'), binding('Tab', 'outline')),
      spec('b', ['node'], binding('Tab', 'mindmap')),
    ];
    expect(findConflicts(commands)).toEqual([]);
  });

  it('lets keys limited to a selected item stand before the same keys without the limit, but not beside the same limit', () => {
    const commands = [
      spec('a', ['node'], binding('Tab', 'mindmap')),
      spec('b', ['node'], whileSelected(binding('Tab', 'mindmap'), 'relation')),
      spec('c', ['node'], whileSelected(binding('Tab'), 'boundary')),
      spec('d', ['node'], whileSelected(binding('Tab'), 'relation')),
    ];
    expect(findConflicts(commands)).toEqual([{ signature: 'Tab', context: 'node', view: 'mindmap', commandIds: ['b', 'd'] }]);
  });
});

describe('shortcut sheet and palette groups', () => {
  it('filters the sheet by view and preset', () => {
    const ids = (view: 'mindmap' | 'outline', preset: string) =>
      shortcutsFor(view, preset).map((e) => `${e.commandId}:${e.binding.key}`);
    expect(ids('mindmap', DEFAULT_PRESET)).toContain('node.createChild:Tab');
    expect(ids('mindmap', DEFAULT_PRESET)).not.toContain('node.indent:Tab');
    expect(ids('outline', DEFAULT_PRESET)).toContain('node.indent:Tab');
    expect(ids('outline', DEFAULT_PRESET)).toContain('outline.collapseOrParent:ArrowLeft');
    expect(ids('mindmap', STANDARD_PRESET)).toContain('focus.moveOut:Tab');
    expect(ids('mindmap', STANDARD_PRESET).filter((e) => e.endsWith(':Tab'))).toEqual(['focus.moveOut:Tab', 'focus.moveOutBackward:Tab']);
    expect(ids('outline', STANDARD_PRESET)).toContain('outline.expandOrChild:ArrowRight');
    expect(defaultTabCommand('outline')).toBe('node.indent');
    expect(defaultTabCommand('mindmap')).toBe('node.createChild');
  });

  it('groups commands in palette order, sheet group first, then fallback, then system', () => {
    const groups = paletteGroups(COMMAND_CATALOGUE, 'mindmap', DEFAULT_PRESET);
    expect(groups.map((g) => g.label)).toEqual(['新建', '结构', '编辑', '视图', '导航', '系统']);
    const groupOf = (id: string) => groups.find((g) => g.commands.some((c) => c.id === id))?.id;
    expect(groupOf('node.duplicate')).toBe('create');
    expect(groupOf('history.undo')).toBe('edit');
    expect(groupOf('outline.focusNext')).toBe('navigate');
    expect(groupOf('mindmap.commitTitle')).toBe('edit');
    expect(groupOf('clipboard.copy')).toBe('system');
    expect(groupOf('node.indent')).toBe('structure');
    // The order within a group follows the given list.
    const create = groups[0]!.commands.map((c) => c.id);
    expect(create.indexOf('node.createSibling')).toBeLessThan(create.indexOf('node.duplicate'));
    // Empty groups are left out.
    expect(paletteGroups([COMMAND_CATALOGUE[0]!], 'outline', DEFAULT_PRESET).map((g) => g.id)).toEqual(['system']);
  });
});

describe('menus', () => {
  it('lists only commands the catalogue carries, with their short labels', () => {
    const menus = buildMenus(catalogueForPreset(DEFAULT_PRESET));
    const labels = Object.fromEntries(menus.map((m) => [m.label, m.items.map((i) => i.label)]));
    expect(labels).toEqual({
      文档: [
        '返回首页',
        '从思考方法开始',
        '收成思考方法',
        '保存',
        '导出',
        '导入文件',
        '导出脑图副本（含附件）',
        '打印…',
        '粘贴本机恢复剪贴板',
        '撤销',
        '重做',
        '查找',
        '新建图页',
        '管理图页',
        '设置',
      ],
      节点: ['新建同级', '新建子节点', '编辑标题', '备注', '节点属性', '建立关系', '选择关系线', '删除'],
      结构: ['升级', '降级', '上移', '下移', '折叠或展开', '添加外框', '添加概要', '移动到…'],
      视图: ['聚焦分支', '退出一级', '显示或隐藏边栏', '图面样式'],
      帮助: ['命令面板', '快捷键速查'],
    });
  });
});

describe('resolveKeyCommand', () => {
  it.each<[string, KeyEventLike, BindingItem | null, 'mindmap' | 'outline', string, string | null]>([
    ['Tab on a selected relation', key({ key: 'Tab' }), 'relation', 'mindmap', DEFAULT_PRESET, 'relation.next'],
    ['Shift+Tab on a selected relation', key({ key: 'Tab', shiftKey: true }), 'relation', 'mindmap', DEFAULT_PRESET, 'relation.previous'],
    ['Tab on a topic, with no item selected', key({ key: 'Tab' }), null, 'mindmap', DEFAULT_PRESET, 'node.createChild'],
    ['Tab on a selected boundary', key({ key: 'Tab' }), 'boundary', 'mindmap', DEFAULT_PRESET, 'node.createChild'],
    ['Tab on a selected relation under the standard preset', key({ key: 'Tab' }), 'relation', 'mindmap', STANDARD_PRESET, 'focus.moveOut'],
    ['other keys on a selected relation', key({ key: 'Delete' }), 'relation', 'mindmap', DEFAULT_PRESET, 'node.delete'],
    ['Alt+R on a topic', key({ key: 'r', altKey: true }), null, 'mindmap', DEFAULT_PRESET, 'relation.selectFirst'],
  ])('with an item selected: %s', (_name, event, item, view, preset, expected) => {
    expect(resolveKeyCommand(event, 'node', view, preset, 'windows', item)?.id ?? null).toBe(expected);
  });

  it.each<[string, KeyEventLike, 'node' | 'text' | 'ui', 'mindmap' | 'outline', string, string | null]>([
    ['Enter on a topic', key({ key: 'Enter' }), 'node', 'mindmap', DEFAULT_PRESET, 'node.createSibling'],
    ['Enter while editing in the outline', key({ key: 'Enter' }), 'text', 'outline', DEFAULT_PRESET, 'outline.commitAndCreateSibling'],
    ['Enter while editing in the map', key({ key: 'Enter' }), 'text', 'mindmap', DEFAULT_PRESET, 'mindmap.commitTitle'],
    ['Tab in the map', key({ key: 'Tab' }), 'node', 'mindmap', DEFAULT_PRESET, 'node.createChild'],
    ['Tab in the outline', key({ key: 'Tab' }), 'node', 'outline', DEFAULT_PRESET, 'node.indent'],
    ['Shift+Tab in the outline', key({ key: 'Tab', shiftKey: true }), 'text', 'outline', DEFAULT_PRESET, 'node.outdent'],
    ['Shift+Tab in the map', key({ key: 'Tab', shiftKey: true }), 'node', 'mindmap', DEFAULT_PRESET, null],
    ['Tab under the standard preset', key({ key: 'Tab' }), 'node', 'mindmap', STANDARD_PRESET, 'focus.moveOut'],
    ['Esc on a topic', key({ key: 'Escape' }), 'node', 'outline', DEFAULT_PRESET, 'node.exitNavigation'],
    ['Esc while editing', key({ key: 'Escape' }), 'text', 'outline', DEFAULT_PRESET, 'text.cancelOrCommit'],
    ['Up in the map', key({ key: 'ArrowUp' }), 'node', 'mindmap', DEFAULT_PRESET, 'mindmap.navigateUp'],
    ['Up in the outline', key({ key: 'ArrowUp' }), 'node', 'outline', DEFAULT_PRESET, 'outline.focusPrevious'],
    ['Delete outside a topic', key({ key: 'Delete' }), 'ui', 'mindmap', DEFAULT_PRESET, null],
    ['undo outside a topic', key({ key: 'z', ctrlKey: true }), 'ui', 'mindmap', DEFAULT_PRESET, 'history.undo'],
    ['undo while editing is the text box’s own', key({ key: 'z', ctrlKey: true }), 'text', 'mindmap', DEFAULT_PRESET, null],
    ['IME Enter', key({ key: 'Enter', keyCode: 229 }), 'text', 'outline', DEFAULT_PRESET, null],
    ['help by shifted slash', key({ key: '?', code: 'Slash', ctrlKey: true, shiftKey: true }), 'ui', 'mindmap', DEFAULT_PRESET, 'help.shortcuts'],
  ])('%s', (_name, event, context, view, preset, expected) => {
    expect(resolveKeyCommand(event, context, view, preset, 'windows')?.id ?? null).toBe(expected);
  });
});
