// The text recovery copy as a browser download: the way out when the local store fails in a plain
// browser page. (The desktop host offers no file save to the page yet, so there it is not offered.)

import { hostAvailable } from '../../host/index';
import type { Document } from '../../model/index';
import { TEXT_RECOVERY_NOTE, textRecoveryCopy } from '../../export/index';

/** What building the copy failed with, as the user reads it. */
const COPY_FAILED = '正文恢复文件未生成：';
/** Any other failure. */
const FAILED = '未能生成副本，请重试；当前编辑内容仍保留。';

/** Hands `text` to the browser as a download named `fileName`. */
function download(fileName: string, text: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  // The download has taken the bytes once the click is handled.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

/** Downloads the text recovery copy of `read()`'s document; answers the message to show. */
export function downloadTextRecovery(read: () => Document): string {
  let copy: { fileName: string; text: string };
  try {
    copy = textRecoveryCopy(read());
  } catch (error) {
    return COPY_FAILED + (error instanceof Error ? error.message : String(error));
  }
  try {
    download(copy.fileName, copy.text);
  } catch {
    return FAILED;
  }
  return `已发起下载 ${copy.fileName}，请在浏览器中确认保存结果。${TEXT_RECOVERY_NOTE}`;
}

/** The text recovery action for a document, or null where this page cannot hand out a file (inside the host). */
export function textRecoveryAction(read: () => Document): (() => string) | null {
  return hostAvailable() ? null : () => downloadTextRecovery(read);
}
