// A topic's pictures and attachments in the property panel: insert from a file (the attachment
// flow with its size cap and type list), where the pictures sit, how large they are, how far they
// are moved from their place beside the title, and remove.

import { useState } from 'preact/hooks';
import {
  IMAGE_OFFSET_LIMIT,
  IMAGE_POSITIONS,
  IMAGE_SIZE_MAX,
  IMAGE_SIZE_MIN,
  checkImageLayout,
  readImageLayout,
  withImageOffset,
  withoutImageOffsets,
  type Document,
  type ImageLayout,
  type ImagePosition,
  type Node,
} from '../../model/index';
import { isPictureAsset } from '../../layout/index';
import { ATTACHMENT_PICKER_TYPES, attachFiles, type EditorSession, type PictureStorage } from '../../editing/index';
import { pickedFile } from './picked-file';
import { FieldError } from './field-error';

const POSITION_LABELS: Record<ImagePosition, string> = { top: '标题上方', bottom: '标题下方', left: '标题左侧', right: '标题右侧' };

/** A number field: what it sets, its label, range and the hint shown when a value is refused. */
interface NumberField {
  key: 'size' | 'x' | 'y';
  label: string;
  text: string;
  min: number;
  max: number;
  hint: string;
}

/** The size of every picture of the topic. */
const SIZE_FIELD: NumberField = { key: 'size', label: '图片大小', text: '大小', min: IMAGE_SIZE_MIN, max: IMAGE_SIZE_MAX, hint: `大小 ${IMAGE_SIZE_MIN}–${IMAGE_SIZE_MAX} 的整数` };

/** How far the pictures (or the one chosen) are moved from their place beside the title. */
const OFFSET_FIELDS: readonly NumberField[] = [
  { key: 'x', label: '图片水平偏移', text: '水平偏移', min: -IMAGE_OFFSET_LIMIT, max: IMAGE_OFFSET_LIMIT, hint: `偏移 ±${IMAGE_OFFSET_LIMIT} 以内的整数` },
  { key: 'y', label: '图片垂直偏移', text: '垂直偏移', min: -IMAGE_OFFSET_LIMIT, max: IMAGE_OFFSET_LIMIT, hint: `偏移 ±${IMAGE_OFFSET_LIMIT} 以内的整数` },
];

/** What a number field shows: the size, or the offset of the strip (target null) or of one picture. */
function fieldValue(layout: ImageLayout, key: NumberField['key'], target: string | null): number {
  if (key === 'size') return layout.size;
  if (target === null) return layout[key] ?? 0;
  return layout.items !== undefined && Object.hasOwn(layout.items, target) ? layout.items[target]![key] : 0;
}

/** The layout a number field asks for; checked before it is sent. */
function withField(layout: ImageLayout, key: NumberField['key'], target: string | null, value: number): ImageLayout {
  return key === 'size' ? { ...layout, size: value } : withImageOffset(layout, target, key, value);
}

/** The pictures of one topic; each change is one undo step. */
export function PictureControls({
  session,
  doc,
  node,
  storage,
  say,
}: {
  session: EditorSession;
  doc: Document;
  node: Node;
  storage: PictureStorage | undefined;
  say: (message: string | null) => void;
}) {
  const layout = readImageLayout(node.extensions) ?? { position: 'bottom' as const, size: 80 };
  // What is typed into a number field and not yet committed, by field.
  const [typed, setTyped] = useState<Partial<Record<NumberField['key'], string>>>({});
  const [error, setError] = useState<string | null>(null);
  // Which pictures the offsets move: all of them (null) or one of them.
  const [target, setTarget] = useState<string | null>(null);
  const assets = (node.assetIds ?? []).map((id) => {
    const asset = doc.assets.find((a) => a.id === id);
    return { id, name: asset?.originalName ?? asset?.path ?? id, picture: asset !== undefined && isPictureAsset(asset) };
  });
  const pictures = assets.filter((asset) => asset.picture);
  const moving = pictures.some((p) => p.id === target) ? target : null;
  const setLayout = (next: unknown, hint?: string) => {
    const checked = checkImageLayout(next);
    if (!checked.ok) {
      setError(hint === undefined ? checked.message : `${checked.message}（${hint}）`);
      return;
    }
    setError(null);
    setTyped({});
    const result = session.setImageLayout(node.id, checked.layout);
    say(result.ok ? null : result.message);
  };
  const commit = (field: NumberField) => {
    const text = typed[field.key];
    if (text === undefined) return;
    // An empty field is no number; Number('') would silently read as 0.
    setLayout(withField(layout, field.key, moving, text.trim() === '' ? Number.NaN : Number(text)), field.hint);
  };
  const moved = layout.x !== undefined || layout.y !== undefined || layout.items !== undefined;
  const attach = (files: FileList | null) => {
    if (!storage || !files || files.length === 0) return;
    void attachFiles(session, node.id, [...files].map((file) => pickedFile(file)), { ...storage, canEdit: () => !session.readOnly, status: say }).then((outcome) => say(outcome.message));
  };
  const numberField = (field: NumberField) => (
    <label key={field.key}>
      {field.text}
      <input
        type="number"
        aria-label={field.label}
        min={field.min}
        max={field.max}
        step={1}
        value={typed[field.key] ?? String(fieldValue(layout, field.key, moving))}
        onInput={(e) => setTyped({ ...typed, [field.key]: e.currentTarget.value })}
        onBlur={() => commit(field)}
        onKeyDown={(e) => e.key === 'Enter' && commit(field)}
      />
    </label>
  );
  return (
    <fieldset class="picture-controls">
      <legend>图片与附件</legend>
      {storage && (
        <label class="picture-add">
          插入图片或附件…
          <input type="file" multiple accept={ATTACHMENT_PICKER_TYPES.join(',')} onChange={(e) => attach(e.currentTarget.files)} />
        </label>
      )}
      {assets.length > 0 && (
        <>
          <ul>
            {assets.map((asset) => (
              <li key={asset.id}>
                <span>{asset.name}</span>
                <button
                  type="button"
                  aria-label={`移除 ${asset.name}`}
                  onClick={() => {
                    const result = session.detachAsset(node.id, asset.id);
                    say(result.ok ? null : result.message);
                  }}
                >
                  移除
                </button>
              </li>
            ))}
          </ul>
          <label>
            位置
            <select aria-label="图片位置" value={layout.position} onChange={(e) => setLayout({ ...layout, position: e.currentTarget.value })}>
              {IMAGE_POSITIONS.map((p) => (
                <option key={p} value={p}>
                  {POSITION_LABELS[p]}
                </option>
              ))}
            </select>
          </label>
          {numberField(SIZE_FIELD)}
          {pictures.length > 1 && (
            <label>
              移动
              <select
                aria-label="偏移作用于"
                value={moving ?? ''}
                onChange={(e) => {
                  setTyped({});
                  setTarget(e.currentTarget.value === '' ? null : e.currentTarget.value);
                }}
              >
                <option value="">全部图片</option>
                {pictures.map((p) => (
                  <option key={p.id} value={p.id}>
                    {p.name}
                  </option>
                ))}
              </select>
            </label>
          )}
          {OFFSET_FIELDS.map(numberField)}
          <button type="button" disabled={!moved} onClick={() => setLayout(withoutImageOffsets(layout))}>
            图片回到原位
          </button>
        </>
      )}
      <FieldError message={error} />
    </fieldset>
  );
}
