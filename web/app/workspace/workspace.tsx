// The document workspace: sheet tabs, the structure picker, zoom controls and the map canvas.

import { useSignal } from '@preact/signals';
import { useEffect, useMemo, useRef } from 'preact/hooks';
import { effectiveSheetLayout, type Document, type LayoutSpec } from '../../model/index';
import { zoomReadout, type CanvasView } from '../../canvas/index';
import { MapCanvas } from './map-canvas';
import { StructurePicker } from './structure-picker';
import { EditingSurface } from '../editing/editing-surface';
import { exportAssetBytes } from './export-asset-bytes';
import { createEditorSession } from '../editing/create-editor-session';
import type { EditorSession, PictureStorage } from '../../editing/index';
import type { AttachmentStore, LoroKernel, PersistQueue } from '../../persistence/index';
import type { SaveReports } from './save-reports';

/** What a workspace shows: an opened document's kernel with the queue saving it and its reports, and who hears of its title. */
export interface WorkspaceProps {
  kernel: LoroKernel;
  persist: PersistQueue;
  reports: SaveReports;
  /** Where pictures pasted into the document are stored and drawn from. */
  attachments: AttachmentStore;
  onTitleChange?: (title: string) => void;
}

/** Whether the document's changes are all saved, still being saved, or the last save failed. */
function saveState(persist: PersistQueue): 'saved' | 'saving' | 'failed' {
  if (persist.hasLocalWriteFailed()) return 'failed';
  return persist.isLocalWritePending() ? 'saving' : 'saved';
}

/** The workspace of an opened document; editing and undo go through its CRDT kernel. */
export function Workspace({ kernel, persist, reports, attachments, onTitleChange }: WorkspaceProps) {
  const session = useMemo(() => createEditorSession(kernel), [kernel]);
  // A roll-over of the kernel's local history leaves the session no step to undo or redo.
  useEffect(() => reports.onHistoryRollover(() => session.historyWasReset()), [reports, session]);
  return <WorkspaceBody kernel={kernel} session={session} persist={persist} reports={reports} attachments={attachments} onTitleChange={onTitleChange} />;
}

function WorkspaceBody({
  kernel,
  session,
  persist,
  reports,
  attachments,
  onTitleChange,
}: {
  /** The shared projection is read, never copied: views only read the document. */
  kernel: Pick<LoroKernel, 'subscribe' | 'toPortableReadonly'>;
  session: EditorSession;
  persist: PersistQueue;
  reports: SaveReports;
  attachments: AttachmentStore;
  onTitleChange?: (title: string) => void;
}) {
  const doc = useSignal<Document>(kernel.toPortableReadonly());
  const activeSheetId = useSignal<string>(doc.value.sheets[0]!.id);
  const zoom = useSignal(1);
  const minimapChoice = useSignal<boolean | null>(null);
  const notice = useSignal<string | null>(null);
  const canvas = useRef<CanvasView | null>(null);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => kernel.subscribe(() => (doc.value = kernel.toPortableReadonly())), [kernel]);
  // Written straight onto the element, so that a save never redraws the workspace.
  useEffect(() => {
    const show = () => root.current?.setAttribute('data-save-state', saveState(persist));
    show();
    return persist.subscribe(show);
  }, [persist]);
  useEffect(() => onTitleChange?.(doc.value.title), [doc.value.title]);

  const sheet = doc.value.sheets.find((s) => s.id === activeSheetId.value) ?? doc.value.sheets[0]!;
  const spec = useMemo(() => effectiveSheetLayout(sheet), [sheet]);
  // A picture counts as kept once its bytes are stored and the document that refers to them is saved.
  const pictureStorage = useMemo<PictureStorage>(
    () => ({
      putBytes: (asset, bytes) => attachments.write(asset.id, asset.mimeType, bytes),
      async waitForSave() {
        await persist.flushPersist();
        return !persist.hasLocalWriteFailed();
      },
    }),
    [attachments, persist],
  );

  // Through the session, like every edit, so that undo and redo count it.
  const setStructure = (next: LayoutSpec) => {
    const outcome = session.setStructure(next, sheet.id);
    notice.value = outcome.ok ? null : outcome.message;
    if (outcome.ok) requestAnimationFrame(() => canvas.current?.fit());
  };

  const readout = zoomReadout(zoom.value);
  return (
    <div class="workspace" ref={root}>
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
      {reports.problem.value && (
        <p class="workspace-notice" role="alert">
          {reports.problem.value}
        </p>
      )}
      {notice.value && (
        <p class="workspace-notice" role="alert">
          {notice.value}
        </p>
      )}
      <EditingSurface
        session={session}
        sheet={sheet}
        pictures={pictureStorage}
        assetBytes={(assets) => exportAssetBytes(attachments, assets)}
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
            pictures={attachments}
          />
        )}
      />
    </div>
  );
}
