// The search field of the editor's pick-from-a-list dialogs (the command palette, "移动到…"): it
// takes focus, moves the highlighted entry with the arrow keys, picks it with Enter and closes the
// dialog with Escape, leaving keys of an input-method composition alone.

import { useEffect, useRef } from 'preact/hooks';

/** What a dialog's search field shows and whom it tells. */
export interface SearchInputProps {
  value: string;
  placeholder: string;
  /** The id of the list the field drives, and of its highlighted entry. */
  listId: string;
  activeId: string | undefined;
  onInput(value: string): void;
  /** Moves the highlight by one entry, up (-1) or down (+1). */
  onStep(step: -1 | 1): void;
  onPick(): void;
  onClose(): void;
}

/** The search field of a pick-from-a-list dialog; see the file comment. */
export function SearchInput(props: SearchInputProps) {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);
  return (
    <input
      ref={input}
      class="command-palette-input"
      type="text"
      role="combobox"
      aria-expanded="true"
      aria-controls={props.listId}
      aria-activedescendant={props.activeId}
      placeholder={props.placeholder}
      value={props.value}
      onInput={(e) => props.onInput((e.currentTarget as HTMLInputElement).value)}
      onKeyDown={(e) => {
        if (e.isComposing || e.keyCode === 229) return;
        if (e.key === 'ArrowDown') props.onStep(1);
        else if (e.key === 'ArrowUp') props.onStep(-1);
        else if (e.key === 'Enter') props.onPick();
        else if (e.key === 'Escape') props.onClose();
        else return;
        e.preventDefault();
        e.stopPropagation();
      }}
    />
  );
}
