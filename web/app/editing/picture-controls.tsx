// A topic's pictures and attachments in the property panel: insert from a file (the attachment
// flow with its size cap and type list), where the pictures sit and how large they are, and remove.

import { useState } from 'preact/hooks';
import { IMAGE_POSITIONS, IMAGE_SIZE_MAX, IMAGE_SIZE_MIN, checkImageLayout, readImageLayout, type Document, type ImagePosition, type Node } from '../../model/index';
import { ATTACHMENT_PICKER_TYPES, attachFiles, type EditorSession, type PictureStorage } from '../../editing/index';
import { pickedFile } from './picked-file';
import { FieldError } from './field-error';

const POSITION_LABELS: Record<ImagePosition, string> = { top: '标题上方', bottom: '标题下方', left: '标题左侧', right: '标题右侧' };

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
  const [size, setSize] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const assets = (node.assetIds ?? []).map((id) => {
    const asset = doc.assets.find((a) => a.id === id);
    return { id, name: asset?.originalName ?? asset?.path ?? id };
  });
  const setLayout = (next: unknown) => {
    const checked = checkImageLayout(next);
    if (!checked.ok) {
      setError(`${checked.message}（大小 ${IMAGE_SIZE_MIN}–${IMAGE_SIZE_MAX} 的整数）`);
      return;
    }
    setError(null);
    setSize(null);
    const result = session.setImageLayout(node.id, checked.layout);
    say(result.ok ? null : result.message);
  };
  const attach = (files: FileList | null) => {
    if (!storage || !files || files.length === 0) return;
    void attachFiles(session, node.id, [...files].map((file) => pickedFile(file)), { ...storage, canEdit: () => !session.readOnly, status: say }).then((outcome) => say(outcome.message));
  };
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
          <label>
            大小
            <input
              type="number"
              aria-label="图片大小"
              min={IMAGE_SIZE_MIN}
              max={IMAGE_SIZE_MAX}
              step={1}
              value={size ?? String(layout.size)}
              onInput={(e) => setSize(e.currentTarget.value)}
              onBlur={() => size !== null && setLayout({ ...layout, size: Number(size) })}
              onKeyDown={(e) => e.key === 'Enter' && size !== null && setLayout({ ...layout, size: Number(size) })}
            />
          </label>
        </>
      )}
      <FieldError message={error} />
    </fieldset>
  );
}
