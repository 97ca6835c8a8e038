// The notice shown once the local undo history is full: the edit that hit the limit did not
// happen, and the way on is to save and clear the local undo and redo history, asked for in place
// and refused while typing or an input method is still open.

import { useSignal } from '@preact/signals';
import type { EditorController } from './editor-controller';

/** What clearing the history answers: whether it happened, and the message to show. */
export type HistoryResetRun = () => Promise<{ ok: boolean; message: string }>;

const FINISH_INPUT = '请先确认输入法候选、结束文字编辑并等待图片保存。';
const FAILED = '未能完成保存，请保留当前页面并重试。';

/** The history-capacity notice with its confirmation; see the file comment. */
export function HistoryCapacityNotice({ controller, reset }: { controller: EditorController; reset: HistoryResetRun }) {
  const asking = useSignal(false);
  const running = useSignal(false);
  const message = useSignal<string | null>(null);
  const confirm = async () => {
    running.value = true;
    try {
      const outcome = await reset();
      message.value = outcome.message;
      if (outcome.ok) asking.value = false;
    } catch (error) {
      message.value = error instanceof Error && error.message ? error.message : FAILED;
    } finally {
      running.value = false;
    }
  };
  return (
    <div class="editing-history-notice" role="alert">
      <p>撤销历史已达上限，本次操作未完成。请先结束文字输入，再保存并清空本机撤销与重做历史。</p>
      {!asking.value && (
        <button
          type="button"
          onClick={() => {
            if (controller.editingNodeId !== null || controller.composing) message.value = FINISH_INPUT;
            else {
              message.value = null;
              asking.value = true;
            }
          }}
        >
          查看并处理
        </button>
      )}
      {asking.value && (
        <div role="dialog" aria-label="保存后清空本机撤销与重做历史？">
          <p>
            <strong>保存后清空本机撤销与重做历史？</strong>
          </p>
          <p>将先确认当前内容已保存到本机，然后清空本机的撤销和重做历史。正文不会改变，刚才未完成的操作需要重新执行。云端同步状态请以同步提示为准。</p>
          <button type="button" disabled={running.value} onClick={() => void confirm()}>
            {running.value ? '正在保存…' : '保存并清空本机历史'}
          </button>
          <button type="button" disabled={running.value} onClick={() => (asking.value = false)}>
            取消
          </button>
        </div>
      )}
      {message.value && <p role="status">{message.value}</p>}
    </div>
  );
}
