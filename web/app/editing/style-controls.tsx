// The topic-style part of the property panel: shape and fill, frame and text colour, weight. Each
// control shows the value in effect for the selection (the topics' own, the theme's, or "多个值"
// when the selected topics differ) and offers a reset to the theme's value. Values go through the
// model's own check before any command is built; a refused one stays in the field with its message.

import { useState } from 'preact/hooks';
import { checkNodeStyle, resolveTopicLook, type Document, type Node, type NodeStyle, type Sheet } from '../../model/index';
import type { EditorSession } from '../../editing/index';
import { FieldError } from './field-error';

/** Shown for a control whose selected topics hold different values. */
export const MIXED_VALUE = '多个值';

type StyleField = keyof NodeStyle;

/** What a control shows: the value, and whether it is the topics' own, the theme's, or mixed. */
interface ShownValue {
  value: string;
  source: 'own' | 'theme' | 'mixed';
}

/** The value in effect across the selected topics for one field. */
function shownValue(doc: Document, sheet: Sheet, nodes: readonly Node[], field: StyleField): ShownValue {
  const values = new Set<string>();
  let own = false;
  for (const node of nodes) {
    const set = node.style?.[field];
    if (set !== undefined) own = true;
    const look = resolveTopicLook(doc.theme ?? null, node.style, node.id === sheet.rootNodeId);
    const effective =
      set ??
      (field === 'backgroundColor' ? look.background : field === 'color' ? look.text : field === 'fontWeight' ? (look.bold ? 'bold' : 'normal') : 'roundrect');
    values.add(effective);
  }
  if (values.size > 1) return { value: [...values][0]!, source: 'mixed' };
  return { value: [...values][0] ?? '', source: own ? 'own' : 'theme' };
}

/** The selection's styles with one field set (or removed with undefined); refused values answer the model's message. */
export function restyle(sheet: Sheet, ids: readonly string[], field: StyleField, value: string | undefined): { ok: true; styles: { id: string; style: NodeStyle | null }[] } | { ok: false; message: string } {
  const styles: { id: string; style: NodeStyle | null }[] = [];
  const wanted = new Set(ids);
  for (const node of sheet.nodes) {
    if (!wanted.has(node.id)) continue;
    const id = node.id;
    const next: Record<string, unknown> = { ...node.style };
    if (value === undefined) delete next[field];
    else next[field] = value;
    const checked = checkNodeStyle(next);
    if (!checked.ok) return checked;
    styles.push({ id, style: Object.keys(checked.value).length === 0 ? null : checked.value });
  }
  return { ok: true, styles };
}

/** The colour `<input type=color>` can show: six hex digits, else black. */
function pickerColour(value: string): string {
  if (/^#[0-9a-f]{6}$/i.test(value)) return value.toLowerCase();
  if (/^#[0-9a-f]{8}$/i.test(value)) return value.slice(0, 7).toLowerCase();
  if (/^#[0-9a-f]{3}$/i.test(value)) return `#${value[1]}${value[1]}${value[2]}${value[2]}${value[3]}${value[3]}`.toLowerCase();
  return '#000000';
}

const SOURCE_TEXT: Record<ShownValue['source'], string> = { own: '自定义', theme: '随主题', mixed: MIXED_VALUE };

/** A colour field: a picker, the hex text (checked on Enter or leaving it), the value's source and a reset. */
function ColourControl({ label, shown, onSet }: { label: string; shown: ShownValue; onSet: (value: string | undefined) => string | null }) {
  const [typed, setTyped] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const apply = (value: string | undefined) => {
    const refused = onSet(value);
    setError(refused);
    if (refused === null) setTyped(null);
  };
  const text = typed ?? (shown.source === 'mixed' ? '' : shown.value);
  return (
    <div class="style-control" data-style-source={shown.source}>
      <span class="style-control-label">{label}</span>
      <input type="color" aria-label={`${label}取色`} value={pickerColour(shown.value)} onInput={(e) => apply(e.currentTarget.value)} />
      <input
        type="text"
        aria-label={label}
        aria-invalid={error !== null ? 'true' : 'false'}
        placeholder={shown.source === 'mixed' ? MIXED_VALUE : ''}
        value={text}
        spellcheck={false}
        onInput={(e) => setTyped(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter' && typed !== null) apply(typed.trim());
        }}
        onBlur={() => typed !== null && apply(typed.trim())}
      />
      <span class="style-control-source">{SOURCE_TEXT[shown.source]}</span>
      <button type="button" aria-label={`${label}恢复为主题值`} disabled={shown.source === 'theme'} onClick={() => apply(undefined)}>
        重置
      </button>
      <FieldError message={error} />
    </div>
  );
}

const SHAPES: readonly [NonNullable<NodeStyle['shape']>, string][] = [
  ['roundrect', '圆角'],
  ['rect', '直角'],
  ['pill', '胶囊'],
];

/** The style groups of the property panel for the selected topics; every change is one undo step. */
export function StyleControls({ session, doc, sheet, ids, say }: { session: EditorSession; doc: Document; sheet: Sheet; ids: readonly string[]; say: (message: string | null) => void }) {
  const set = (field: StyleField, value: string | undefined): string | null => {
    const planned = restyle(sheet, ids, field, value);
    if (!planned.ok) return planned.message;
    const result = session.setStyles(planned.styles);
    say(result.ok ? null : result.message);
    return result.ok ? null : result.message;
  };
  const wanted = new Set(ids);
  const nodes = sheet.nodes.filter((node) => wanted.has(node.id));
  const shape = shownValue(doc, sheet, nodes, 'shape');
  const weight = shownValue(doc, sheet, nodes, 'fontWeight');
  return (
    <div class="style-controls">
      <fieldset>
        <legend>形状与填充</legend>
        <div class="style-control" data-style-source={shape.source}>
          <span class="style-control-label">形状</span>
          <select aria-label="形状" value={shape.source === 'mixed' ? '' : shape.value} onChange={(e) => set('shape', e.currentTarget.value)}>
            {shape.source === 'mixed' && <option value="">{MIXED_VALUE}</option>}
            {SHAPES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
          <span class="style-control-source">{SOURCE_TEXT[shape.source]}</span>
          <button type="button" aria-label="形状恢复为主题值" disabled={shape.source === 'theme'} onClick={() => set('shape', undefined)}>
            重置
          </button>
        </div>
        <ColourControl label="填充色" shown={shownValue(doc, sheet, nodes, 'backgroundColor')} onSet={(v) => set('backgroundColor', v)} />
      </fieldset>
      <fieldset>
        <legend>边框与文字</legend>
        <ColourControl label="边框与文字颜色" shown={shownValue(doc, sheet, nodes, 'color')} onSet={(v) => set('color', v)} />
        <div class="style-control" data-style-source={weight.source}>
          <label class="style-control-label">
            <input
              type="checkbox"
              checked={weight.value === 'bold' && weight.source !== 'mixed'}
              ref={(el) => {
                if (el) el.indeterminate = weight.source === 'mixed';
              }}
              onChange={(e) => set('fontWeight', e.currentTarget.checked ? 'bold' : 'normal')}
            />
            粗体
          </label>
          <span class="style-control-source">{SOURCE_TEXT[weight.source]}</span>
          <button type="button" aria-label="粗体恢复为主题值" disabled={weight.source === 'theme'} onClick={() => set('fontWeight', undefined)}>
            重置
          </button>
        </div>
      </fieldset>
    </div>
  );
}
