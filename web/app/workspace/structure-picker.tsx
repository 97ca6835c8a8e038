// Chooses the sheet's structure and direction from the catalogue.

import { STRUCTURE_CATALOGUE, layoutSpecLabel } from '../../layout/index';
import type { LayoutSpec } from '../../model/index';

/** A menu of the structures and their directions; choosing one hands that layout on. */
export function StructurePicker({ spec, onChange }: { spec: LayoutSpec; onChange: (spec: LayoutSpec) => void }) {
  const value = `${spec.structure}/${spec.direction}`;
  return (
    <label class="workspace-structure">
      <span class="workspace-label">结构</span>
      <select
        aria-label="结构"
        data-testid="structure-picker"
        value={value}
        onChange={(event) => {
          const [structure, direction] = (event.currentTarget as HTMLSelectElement).value.split('/');
          const entry = STRUCTURE_CATALOGUE.find((e) => e.structure === structure);
          const dir = entry?.directions.find((d) => d.direction === direction);
          if (entry && dir) onChange({ structure: entry.structure, direction: dir.direction });
        }}
      >
        {STRUCTURE_CATALOGUE.map((entry) => (
          <optgroup key={entry.structure} label={entry.name}>
            {entry.directions.map((d) => {
              const option = { structure: entry.structure, direction: d.direction };
              return (
                <option key={d.direction} value={`${entry.structure}/${d.direction}`} title={entry.description}>
                  {layoutSpecLabel(option)}
                </option>
              );
            })}
          </optgroup>
        ))}
      </select>
    </label>
  );
}
