// The document workspace: sheet tabs, the structure picker, zoom controls, the save status, the
// storage lines and the map canvas.

import { useSignal } from '@preact/signals';
import { useEffect, useMemo, useRef } from 'preact/hooks';
import { effectiveSheetLayout, type Document, type LayoutSpec } from '../../model/index';
import { zoomReadout, type CanvasView } from '../../canvas/index';
import { MapCanvas } from './map-canvas';
import { StructurePicker } from './structure-picker';
import { EditingSurface } from '../editing/editing-surface';
import { selectionInAddress } from '../app-address';
import { assetBytes } from './asset-bytes';
import { createEditorSession } from '../editing/create-editor-session';
import type { BindingView, EditorSession, FileAction, PictureStorage } from '../../editing/index';
import type { AttachmentStore, LoroKernel, PersistQueue } from '../../persistence/index';
import type { SaveReports } from './save-reports';
import type { HistoryResetRun } from '../editing/history-capacity-notice';
import { defaultRepository, resetLocalHistoryAfterSave } from '../../persistence/index';
import { flushOpenDocument } from '../flush-session';
import { exportPackageCopy, exportTextRecovery } from './recovery-exports';
import { SaveStatus, type SaveStatusActions } from './save-status';
import { SaveStatusModel } from './save-status-model';
import { StorageLines } from './storage-lines';
import { SheetTabs } from './sheet-tabs';
import { openSettings, printMap } from './window-actions';

/** What a workspace shows: an opened document's kernel with the queue saving it and its reports, and who hears of its title. */
export interface WorkspaceProps {
  kernel: LoroKernel;
  persist: PersistQueue;
  reports: SaveReports;
  /** Where pictures pasted into the document are stored and drawn from. */
  attachments: AttachmentStore;
  onTitleChange?: (title: string) => void;
  /** Whether the document was created for this window just now. */
  created?: boolean;
  /** Asks the window for a file to import. */
  onImport?: () => void;
  /** The view shown first. */
  initialView?: BindingView;
}

/** Whether the document's changes are all saved, still being saved, or the last save failed. */
function saveState(persist: PersistQueue): 'saved' | 'saving' | 'failed' {
  if (persist.hasLocalWriteFailed()) return 'failed';
  return persist.isLocalWritePending() ? 'saving' : 'saved';
}

/** The workspace of an opened document; editing and undo go through its CRDT kernel. */
export function Workspace({ kernel, persist, reports, attachments, onTitleChange, created, onImport, initialView }: WorkspaceProps) {
  const session = useMemo(() => createEditorSession(kernel), [kernel]);
  const status = useMemo(() => new SaveStatusModel(kernel.documentId, persist, defaultRepository()), [kernel, persist]);
  useEffect(() => status.follow(), [status]);
  // A roll-over of the kernel's local history leaves the session no step to undo or redo.
  useEffect(() => reports.onHistoryRollover(() => session.historyWasReset()), [reports, session]);
  const actions = useMemo<SaveStatusActions>(
    () => ({
      retry: () => void flushOpenDocument(),
      exportText: () => exportTextRecovery(() => kernel.toPortable()),
      exportPackage: () => exportPackageCopy(() => kernel.toPortable()),
    }),
    [kernel],
  );
  const resetHistory = async () => {
    const outcome = await resetLocalHistoryAfterSave(kernel, persist, defaultRepository());
    if (outcome.ok) session.historyWasReset();
    return outcome;
  };
  return (
    <WorkspaceBody
      kernel={kernel}
      resetHistory={resetHistory}
      session={session}
      persist={persist}
      reports={reports}
      status={status}
      statusActions={actions}
      attachments={attachments}
      onTitleChange={onTitleChange}
      created={created}
      onImport={onImport}
      initialView={initialView}
    />
  );
}

function WorkspaceBody({
  kernel,
  session,
  persist,
  reports,
  attachments,
  status,
  statusActions,
  resetHistory,
  onTitleChange,
  created,
  onImport,
  initialView,
}: Omit<WorkspaceProps, 'kernel'> & {
  /** The shared projection is read, never copied: views only read the document. */
  kernel: Pick<LoroKernel, 'subscribe' | 'toPortableReadonly'>;
  session: EditorSession;
  status: SaveStatusModel;
  statusActions: SaveStatusActions;
  /** Saves and clears the local undo and redo history once it is full. */
  resetHistory: HistoryResetRun;
}) {
  const doc = useSignal<Document>(kernel.toPortableReadonly());
  // A search hit opens the document on its topic: the address names the sheet and the topic.
  const asked = useMemo(() => {
    const target = selectionInAddress();
    return target && doc.value.sheets.some((s) => s.id === target.sheetId && s.nodes.some((n) => n.id === target.nodeId)) ? target : null;
  }, []);
  const activeSheetId = useSignal<string>(asked?.sheetId ?? doc.value.sheets[0]!.id);
  const zoom = useSignal(1);
  const minimapChoice = useSignal<boolean | null>(null);
  const notice = useSignal<string | null>(null);
  const fileStatus = useSignal<string | null>(null);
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
  const setStructure = (next: LayoutSpec | null) => {
    if (next === null) return;
    const outcome = session.setStructure(next, sheet.id);
    notice.value = outcome.ok ? null : outcome.message;
    if (outcome.ok) requestAnimationFrame(() => canvas.current?.fit());
  };

  const exportCopy = () => {
    fileStatus.value = '正在导出…';
    void exportPackageCopy(() => doc.value).then((text) => (fileStatus.value = text));
  };
  const report = (outcome: Promise<string | null>) => void outcome.then((line) => (fileStatus.value = line));
  const fileAction = (action: FileAction) => {
    if (action === 'import') onImport?.();
    else if (action === 'exportPackage') exportCopy();
    else if (action === 'settings') report(openSettings());
    else {
      // The whole map on the page: the print style sheet shows the map frame alone.
      canvas.current?.fit();
      report(printMap());
    }
  };

  const readout = zoomReadout(zoom.value);
  return (
    <div class="workspace" ref={root}>
      <div class="workspace-toolbar" role="toolbar" aria-label="导图工具栏">
        <SheetTabs session={session} sheets={doc.value.sheets} activeId={sheet.id} onOpen={(id) => (activeSheetId.value = id)} say={(m) => (notice.value = m)} />
        <div class="workspace-controls">
          <div class="workspace-files" role="group" aria-label="文件">
            <button type="button" onClick={() => fileAction('import')}>
              导入
            </button>
            <button type="button" onClick={() => fileAction('exportPackage')}>
              导出脑图副本（含附件）
            </button>
          </div>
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
          <SaveStatus model={status} actions={statusActions} />
        </div>
      </div>
      <StorageLines writeFailure={reports.writeFailure.value} />
      {reports.historyReset.value && (
        <p class="workspace-notice" role="status">
          本机此前的原生撤销和重做历史已清空，之后的编辑可继续正常保存。
          <button type="button" class="workspace-notice-dismiss" onClick={() => (reports.historyReset.value = false)}>
            知道了
          </button>
        </p>
      )}
      {reports.problem.value && (
        <p class="workspace-notice" role="alert">
          {reports.problem.value}
        </p>
      )}
      {fileStatus.value && (
        <p class="workspace-file-status" role="status">
          {fileStatus.value}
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
        created={created}
        initialSelection={asked?.nodeId}
        assetBytes={assetBytes}
        canvas={() => canvas.current}
        onFileAction={fileAction}
        initialView={initialView}
        onSaveNow={() => void status.saveNow(flushOpenDocument)}
        onResetHistory={resetHistory}
        onOpenSheet={(id) => (activeSheetId.value = id)}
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
            panelOpen={controller.panel.value !== null}
            found={controller.found.value}
            onStatus={(line) => controller.say(line)}
          />
        )}
      />
    </div>
  );
}
