// The command palette: every command reachable from the palette, grouped, filtered as the user
// types; Enter runs the highlighted one.

import { useEffect, useMemo, useState } from 'preact/hooks';
import { catalogueForPreset, formatBinding, paletteGroups, type CommandSpec } from '../../editing/index';
import type { EditorController } from './editor-controller';
import { SearchInput } from './search-input';

function matches(command: CommandSpec, query: string): boolean {
  if (!query) return true;
  const q = query.toLowerCase();
  return command.title.toLowerCase().includes(q) || command.id.toLowerCase().includes(q);
}

/** The command palette: filters the palette's commands as the user types and runs the chosen one. */
export function CommandPalette({ controller }: { controller: EditorController }) {
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const view = controller.view.value;
  const groups = useMemo(() => {
    const commands = catalogueForPreset(controller.preset).filter((c) => c.alternatives.includes('palette') && matches(c, query.trim()));
    return paletteGroups(commands, view, controller.preset);
  }, [query, view]);
  const flat = groups.flatMap((g) => g.commands);

  useEffect(() => setActive(0), [query]);

  const close = () => {
    controller.paletteOpen.value = false;
    controller.focusViewSoon();
  };
  const runAt = (index: number) => {
    const command = flat[index];
    if (!command) return;
    close();
    // The command acts on the editor as it was before the palette opened.
    queueMicrotask(() => {
      controller.run(command.id);
    });
  };

  let index = -1;
  return (
    <div class="editing-modal-backdrop" onMouseDown={(e) => e.target === e.currentTarget && close()}>
      <div class="command-palette" role="dialog" aria-modal="true" aria-label="命令面板">
        <SearchInput
          value={query}
          placeholder="输入命令名称…"
          listId="command-palette-list"
          activeId={flat[active] ? `palette-${flat[active]!.id}` : undefined}
          onInput={setQuery}
          onStep={(step) => setActive((a) => Math.max(0, Math.min(flat.length - 1, a + step)))}
          onPick={() => runAt(active)}
          onClose={close}
        />
        <div class="command-palette-list" id="command-palette-list" role="listbox" aria-label="命令">
          {flat.length === 0 && <p class="command-palette-empty">没有匹配的命令</p>}
          {groups.map((group) => (
            <div key={group.id} role="group" aria-label={group.label}>
              <div class="command-palette-group">{group.label}</div>
              {group.commands.map((command) => {
                index += 1;
                const at = index;
                const key = command.bindings.find((b) => b.view === undefined || b.view === view);
                return (
                  <div
                    key={command.id}
                    id={`palette-${command.id}`}
                    role="option"
                    class="command-palette-item"
                    data-command-id={command.id}
                    aria-selected={at === active ? 'true' : 'false'}
                    onMouseEnter={() => setActive(at)}
                    onMouseDown={(e) => {
                      e.preventDefault();
                      runAt(at);
                    }}
                  >
                    <span>{command.title}</span>
                    {key && <kbd>{formatBinding(key, controller.platform)}</kbd>}
                  </div>
                );
              })}
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
