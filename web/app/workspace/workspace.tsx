// The document workspace: sheet tabs, the structure picker, zoom controls and the map canvas.

import { useSignal } from '@preact/signals';
import { useEffect, useMemo, useRef } from 'preact/hooks';
import { effectiveSheetLayout, type Document, type LayoutSpec } from '../../model/index';
import { zoomReadout, type CanvasView } from '../../canvas/index';
import { MapCanvas } from './map-canvas';
import { StructurePicker } from './structure-picker';
import { EditingSurface } from '../editing/editing-surface';
import { createEditorSession } from '../editing/create-editor-session';
import type { EditorSession } from '../../editing/index';
import type { LoroKernel } from '../../persistence/index';

/** What a workspace shows: an opened document's kernel, and who hears of its title. */
export interface WorkspaceProps {
  kernel: LoroKernel;
  onTitleChange?: (title: string) => void;
}

/** The workspace of an opened document; editing and undo go through its CRDT kernel. */
export function Workspace({ kernel, onTitleChange }: WorkspaceProps) {
  const session = useMemo(() => createEditorSession(kernel), [kernel]);
  return <WorkspaceBody kernel={kernel} session={session} onTitleChange={onTitleChange} />;
}

function WorkspaceBody({
  kernel,
  session,
  onTitleChange,
}: {
  /** The shared projection is read, never copied: views only read the document. */
  kernel: Pick<LoroKernel, 'subscribe' | 'toPortableReadonly'>;
  session: EditorSession;
  onTitleChange?: (title: string) => void;
}) {
  const doc = useSignal<Document>(kernel.toPortableReadonly());
  const activeSheetId = useSignal<string>(doc.value.sheets[0]!.id);
  const zoom = useSignal(1);
  const minimapChoice = useSignal<boolean | null>(null);
  const notice = useSignal<string | null>(null);
  const canvas = useRef<CanvasView | null>(null);

  useEffect(() => kernel.subscribe(() => (doc.value = kernel.toPortableReadonly())), [kernel]);
  useEffect(() => onTitleChange?.(doc.value.title), [doc.value.title]);

  const sheet = doc.value.sheets.find((s) => s.id === activeSheetId.value) ?? doc.value.sheets[0]!;
  const spec = useMemo(() => effectiveSheetLayout(sheet), [sheet]);

  // Through the session, like every edit, so that undo and redo count it.
  const setStructure = (next: LayoutSpec) => {
    const outcome = session.setStructure(next, sheet.id);
    notice.value = outcome.ok ? null : outcome.message;
    if (outcome.ok) requestAnimationFrame(() => canvas.current?.fit());
  };

  const readout = zoomReadout(zoom.value);
  return (
    <div class="workspace">
      <div class="workspace-toolbar" role="toolbar" aria-label="导图工具栏">
        <div class="workspace-tabs" role="tablist" aria-label="图页">
          {doc.value.sheets.map((s) => (
            <button
              key={s.id}
              type="button"
              role="tab"
              class="workspace-tab"
              aria-selected={s.id === sheet.id ? 'true' : 'false'}
              data-sheet-id={s.id}
              onClick={() => (activeSheetId.value = s.id)}
            >
              {s.title.trim() === '' ? '未命名图页' : s.title}
            </button>
          ))}
        </div>
        <div class="workspace-controls">
          <StructurePicker spec={spec} onChange={setStructure} />
          <div class="workspace-zoom" role="group" aria-label="缩放">
            <button type="button" aria-label="缩小" title="缩小" onClick={() => canvas.current?.zoomOut()}>
              −
            </button>
            <button type="button" class="workspace-readout" aria-label={readout.label} onClick={() => canvas.current?.zoomReset()}>
              {readout.text}
            </button>
            <button type="button" aria-label="放大" title="放大" onClick={() => canvas.current?.zoomIn()}>
              +
            </button>
            <button type="button" onClick={() => canvas.current?.fit()}>
              适应
            </button>
            <button type="button" title="居中显示所选主题" onClick={() => canvas.current?.centreOnSelection()}>
              居中
            </button>
          </div>
          <button
            type="button"
            class="workspace-minimap-toggle"
            aria-pressed={minimapChoice.value === true ? 'true' : 'false'}
            onClick={() => (minimapChoice.value = !(minimapChoice.value ?? false))}
          >
            导航地图
          </button>
        </div>
      </div>
      {notice.value && (
        <p class="workspace-notice" role="alert">
          {notice.value}
        </p>
      )}
      <EditingSurface
        session={session}
        sheet={sheet}
        canvas={() => canvas.current}
        renderMindmap={(controller) => (
          <MapCanvas
            document={doc.value}
            sheet={sheet}
            view={controller.state}
            minimapChoice={minimapChoice.value}
            onIntent={(intent) => controller.canvasIntent(intent)}
            onZoomChange={(z) => (zoom.value = z)}
            onMinimapChoice={(visible) => (minimapChoice.value = visible)}
            onReady={(v) => (canvas.current = v)}
          />
        )}
      />
    </div>
  );
}
