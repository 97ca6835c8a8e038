// Chooses the sheet's structure and direction from the catalogue, named in the interface language.

import { STRUCTURE_CATALOGUE, layoutSpecLabel } from '../../layout/index';
import type { LayoutSpec } from '../../model/index';
import { loadUiPrefs } from '../ui-prefs';

/** What the picker shows and hands on; with `inherit`, an entry that takes the layout from above (null). */
interface StructurePickerProps {
  spec: LayoutSpec | null;
  onChange: (spec: LayoutSpec | null) => void;
  label?: string;
  inherit?: string;
}

/** A menu of the structures and their directions; choosing one hands that layout on. */
export function StructurePicker({ spec, onChange, label = '结构', inherit }: StructurePickerProps) {
  const value = spec ? `${spec.structure}/${spec.direction}` : '';
  const language = loadUiPrefs().language === 'en' ? 'en' : 'zh';
  return (
    <label class="workspace-structure">
      <span class="workspace-label">{label}</span>
      <select
        aria-label={label}
        data-testid={inherit === undefined ? 'structure-picker' : undefined}
        value={value}
        onChange={(event) => {
          const chosen = (event.currentTarget as HTMLSelectElement).value;
          if (chosen === '') {
            onChange(null);
            return;
          }
          const [structure, direction] = chosen.split('/');
          const entry = STRUCTURE_CATALOGUE.find((e) => e.structure === structure);
          const dir = entry?.directions.find((d) => d.direction === direction);
          if (entry && dir) onChange({ structure: entry.structure, direction: dir.direction });
        }}
      >
        {inherit !== undefined && <option value="">{inherit}</option>}
        {STRUCTURE_CATALOGUE.map((entry) => (
          <optgroup key={entry.structure} label={language === 'en' ? entry.nameEn : entry.name}>
            {entry.directions.map((d) => {
              const option = { structure: entry.structure, direction: d.direction };
              return (
                <option key={d.direction} value={`${entry.structure}/${d.direction}`} title={language === 'en' ? entry.descriptionEn : entry.description}>
                  {layoutSpecLabel(option, language)}
                </option>
              );
            })}
          </optgroup>
        ))}
      </select>
    </label>
  );
}
