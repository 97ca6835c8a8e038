// The export dialog: the user picks a format and a scope, confirms what the format leaves out, and
// the export runs on the document as it was at submit, with progress, cancel and the outcome.

import { useEffect, useRef, useState } from 'preact/hooks';
import {
  EXPORT_CANCELLED,
  EXPORT_FORMATS,
  deliverExport,
  exportLossLines,
  exportStatusText,
  lastDeliveryFailure,
  runExport,
  type DeliveryOutcome,
  type ExportScope,
} from '../../export/index';
import { fetchExportFont } from '../../canvas/index';
import type { Asset } from '../../model/index';
import type { EditorController } from './editor-controller';
import { exportDeliveryTarget } from './export-delivery';
import { useEscape } from './use-escape';

type ScopeKind = ExportScope['kind'];
type Stage = 'drawing' | 'encoding' | 'saving';

const STAGE_TEXT: Record<Stage, string> = { drawing: '正在绘制…', encoding: '正在编码…', saving: '等待选择保存位置…' };
const FORMAT_NOTES: Record<string, string> = {
  'nodera-json': 'JSON 包含正文结构与附件描述，不包含附件文件。需要连同图片等附件保存时，请选择青藤思维图包 .nodera。',
  'nodera-package': '青藤思维图包包含所选范围的正文与可用附件；附件缺失时会报告错误。',
};
const OTHER_NOTE = '导出不会改变原文档，范围仅包含下方所选内容。';
/** The vector formats offered after a picture too large for PNG. */
const VECTOR_SWITCHES = [
  { format: 'svg', label: '改用 SVG 导出' },
  { format: 'pdf', label: '改用 PDF 导出' },
] as const;

/** Keeps Tab and Shift+Tab cycling through the dialog's own controls. */
function keepTabInside(event: KeyboardEvent): void {
  if (event.key !== 'Tab') return;
  const form = event.currentTarget as HTMLElement;
  const controls = Array.from(form.querySelectorAll<HTMLElement>('select, input, button')).filter((element) => !(element as HTMLButtonElement).disabled);
  const first = controls[0];
  const last = controls[controls.length - 1];
  if (!first || !last) return;
  if (event.shiftKey && document.activeElement === first) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && document.activeElement === last) {
    event.preventDefault();
    first.focus();
  }
}

/** What the export dialog needs from the editing surface. */
export interface ExportDialogProps {
  controller: EditorController;
  /** The bytes of attachments for a package, keyed by asset path. */
  assetBytes?: (assets: readonly Asset[]) => Promise<Map<string, Uint8Array>>;
  onClose: () => void;
}

/** The export dialog of the editor's document; `onClose` ends it (and aborts a running export). */
export function ExportDialog({ controller, assetBytes, onClose }: ExportDialogProps) {
  const session = controller.session;
  void controller.revision.value;
  const document = session.document;
  const sheet = session.sheet;
  const branchId = controller.focusRootId;
  const branch = branchId === null ? undefined : sheet.nodes.find((node) => node.id === branchId);

  const [format, setFormat] = useState(EXPORT_FORMATS[0]!.id as string);
  const [scopeKind, setScopeKind] = useState<ScopeKind>('document');
  const [ackToken, setAckToken] = useState<string | null>(null);
  const [stage, setStage] = useState<Stage | null>(null);
  const [message, setMessage] = useState<{ error: boolean; text: string; code?: string } | null>(null);
  const [progress, setProgress] = useState<{ done: number; total: number } | null>(null);
  const running = useRef<AbortController | null>(null);
  const select = useRef<HTMLSelectElement>(null);

  const scope: ExportScope =
    scopeKind === 'branch' && branch ? { kind: 'branch', sheetId: sheet.id, nodeId: branch.id } : scopeKind === 'sheet' ? { kind: 'sheet', sheetId: sheet.id } : { kind: 'document' };
  const losses = exportLossLines(document, format, scope);
  // The tick holds only for what was shown when it was given.
  const token = [format, scope.kind, document.updatedAt, ...losses].join('\n');
  const acknowledged = losses.length === 0 || ackToken === token;
  useEffect(() => setAckToken(null), [token]);

  const close = () => {
    running.current?.abort();
    onClose();
  };
  useEscape(() => {
    if (stage !== 'saving' || exportDeliveryTarget().kind === 'browser') close();
  });
  useEffect(() => select.current?.focus(), []);
  useEffect(() => () => running.current?.abort(), []);

  const submit = async () => {
    const abort = new AbortController();
    running.current = abort;
    setMessage(null);
    // A picture is drawn before it is encoded; the other formats only encode.
    setStage(format === 'png' || format === 'svg' || format === 'pdf' ? 'drawing' : 'encoding');
    setProgress(null);
    let outcome: DeliveryOutcome = 'failed';
    const snapshot = session.document;
    try {
      const assets = format === 'nodera-package' && assetBytes ? await assetBytes(snapshot.assets) : undefined;
      const result = await runExport({
        format,
        snapshot,
        scope,
        assets,
        signal: abort.signal,
        loadFont: fetchExportFont,
        onProgress: (at, done, total) => {
          setStage(at);
          setProgress({ done, total });
        },
        save: async (file) => {
          setStage('saving');
          setProgress(null);
          outcome = await deliverExport(file, exportDeliveryTarget());
          if (outcome === 'cancelled') throw new Error(EXPORT_CANCELLED);
          if (outcome === 'failed') throw new Error(lastDeliveryFailure()?.copy ?? '导出未完成，请重试');
        },
      });
      if (abort.signal.aborted && !result.ok) {
        // Closed by 取消: the dialog is gone, so the status line tells the outcome.
        controller.say('导出已取消，原文档未改变。');
        return;
      }
      if (result.ok) {
        controller.say(exportStatusText(outcome, result.fileName));
        onClose();
        return;
      }
      const cancelled = result.code === 'cancelled' || result.message === EXPORT_CANCELLED;
      setMessage(cancelled ? { error: false, text: '导出已取消，原文档未改变。' } : { error: true, text: result.message, code: result.code });
    } catch (error) {
      setMessage({ error: true, text: error instanceof Error && error.message !== '' ? error.message : '导出失败，请重试' });
    } finally {
      if (running.current === abort) running.current = null;
      setStage(null);
    }
  };

  const sheetTitle = sheet.title.trim() === '' ? '未命名图页' : sheet.title;
  const branchTitle = branch ? (branch.title.trim() === '' ? '无标题' : branch.title) : null;
  const savingOnHost = stage === 'saving' && exportDeliveryTarget().kind === 'host';

  return (
    <div class="editing-modal-backdrop" onMouseDown={(e) => e.target === e.currentTarget && stage === null && close()}>
      <form
        class="export-dialog"
        role="dialog"
        aria-modal="true"
        aria-label="导出"
        onKeyDown={keepTabInside}
        onSubmit={(e) => {
          e.preventDefault();
          if (stage === null && acknowledged) void submit();
        }}
      >
        <h2>导出</h2>
        <p>PNG、SVG、PDF 是阅读向近似，不能再导入成可编辑文档。Markdown 与 OPML 会丢掉样式和关系。</p>
        <p class="export-dialog-note">{FORMAT_NOTES[format] ?? OTHER_NOTE}</p>
        <label>
          格式
          <select ref={select} value={format} disabled={stage !== null} onChange={(e) => setFormat((e.target as HTMLSelectElement).value)}>
            {EXPORT_FORMATS.map((option) => (
              <option key={option.id} value={option.id}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
        <label>
          范围
          <select value={scopeKind} disabled={stage !== null} onChange={(e) => setScopeKind((e.target as HTMLSelectElement).value as ScopeKind)}>
            <option value="document">整份文档（全部 {document.sheets.length} 张图页）</option>
            <option value="sheet">当前图页：{sheetTitle}</option>
            <option value="branch" disabled={branchTitle === null}>
              {branchTitle === null ? '当前聚焦分支（请先聚焦一个分支）' : `当前聚焦分支：${branchTitle}`}
            </option>
          </select>
        </label>
        <p class="export-dialog-note">此处导出仅针对脑图。演说路线、讲稿和个人方法不包含在脑图包中；演说请另行导出草稿文件及讲者离线包。</p>
        {losses.length > 0 && (
          <section class="export-dialog-losses" aria-label="此范围有内容不会导出">
            <h3>此范围有内容不会导出</h3>
            <ul>
              {losses.map((line) => (
                <li key={line}>{line}</li>
              ))}
            </ul>
            <label class="export-dialog-ack">
              <input type="checkbox" checked={ackToken === token} disabled={stage !== null} onChange={(e) => setAckToken((e.target as HTMLInputElement).checked ? token : null)} />
              我已了解上述损失，仍按此格式导出
            </label>
          </section>
        )}
        {stage !== null && (
          <div class="export-dialog-progress">
            {progress && progress.total > 0 ? <progress aria-label="导出进度" value={progress.done} max={progress.total} /> : <progress aria-label="导出进度" />}
            <span>{STAGE_TEXT[stage]}</span>
          </div>
        )}
        {message && (
          <p class={message.error ? 'export-dialog-problem' : 'export-dialog-message'} role={message.error ? 'alert' : 'status'}>
            {message.text}
          </p>
        )}
        {message?.code === 'png-too-large' && (
          <div class="export-dialog-actions">
            {VECTOR_SWITCHES.map((option) => (
              <button
                key={option.format}
                type="button"
                onClick={() => {
                  setFormat(option.format);
                  setMessage(null);
                }}
              >
                {option.label}
              </button>
            ))}
          </div>
        )}
        <div class="export-dialog-actions">
          <button type="button" disabled={savingOnHost} onClick={close}>
            取消
          </button>
          <button type="submit" disabled={stage !== null || !acknowledged}>
            {stage === null ? '保存文件' : '正在导出'}
          </button>
        </div>
      </form>
    </div>
  );
}
