// The "移动到…" picker: a searchable list of the topics the selected branches can move under,
// each with its title path; choosing one moves the selection there as its last children, in one
// undo step. Made for large maps, where dragging across the map is awkward.

import { useEffect, useMemo, useState } from 'preact/hooks';
import { AT_END, moveTargets } from '../../editing/index';
import type { EditorController } from './editor-controller';
import { SearchInput } from './search-input';

/** The picker over the current sheet, moving the controller's selection. */
export function MoveToPicker({ controller }: { controller: EditorController }) {
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const moving = controller.selection();
  const targets = useMemo(() => moveTargets(controller.sheet, moving, query.trim()), [query]);

  useEffect(() => setActive(0), [query]);

  const close = () => {
    controller.moveOpen.value = false;
    controller.focusViewSoon();
  };
  const choose = (index: number) => {
    const target = targets[index];
    if (!target) return;
    close();
    controller.moveTopics(moving, target.id, AT_END);
  };

  return (
    <div class="editing-modal-backdrop" onMouseDown={(e) => e.target === e.currentTarget && close()}>
      <div class="command-palette move-picker" role="dialog" aria-modal="true" aria-label="移动到…">
        <SearchInput
          value={query}
          placeholder="搜索目标节点…"
          listId="move-picker-list"
          activeId={targets[active] ? `move-${targets[active]!.id}` : undefined}
          onInput={setQuery}
          onStep={(step) => setActive((a) => Math.max(0, Math.min(targets.length - 1, a + step)))}
          onPick={() => choose(active)}
          onClose={close}
        />
        <div class="command-palette-list" id="move-picker-list" role="listbox" aria-label="目标节点">
          {targets.length === 0 && <p class="command-palette-empty">没有可移动到的节点</p>}
          {targets.map((target, at) => (
            <div
              key={target.id}
              id={`move-${target.id}`}
              role="option"
              class="command-palette-item move-picker-item"
              data-node-id-target={target.id}
              aria-selected={at === active ? 'true' : 'false'}
              onMouseEnter={() => setActive(at)}
              onMouseDown={(e) => {
                e.preventDefault();
                choose(at);
              }}
            >
              <span>{target.title}</span>
              {target.path.length > 0 && <small class="move-picker-path">{target.path.join(' › ')}</small>}
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
