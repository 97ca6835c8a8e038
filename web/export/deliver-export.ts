// Delivering an exported file: on the desktop the host's atomic save (a save dialog, then an
// atomic write), in a plain browser a download. Delivery never changes the document.

/** An exported file: its name, bytes and MIME type. */
export interface ExportFile {
  fileName: string;
  bytes: Uint8Array;
  mimeType: string;
}

/** How a delivery ended. */
export type DeliveryOutcome = 'saved' | 'cancelled' | 'failed' | 'downloaded' | 'shared';

/** Where a file goes: the host's save command, or a browser download. */
export type DeliveryTarget =
  | { kind: 'host'; saveAtomically: (request: { suggestedName: string; bytesBase64: string }) => Promise<{ kind: string }> }
  | { kind: 'browser'; download: (file: ExportFile) => void };

/** The last failed delivery: its code and the text to show. */
export interface DeliveryFailure {
  code: string;
  copy: string;
}

/** The largest file the host writes in one save. */
export const MAX_EXPORT_BYTES = 67_108_864;
/** The text of a file over the host's limit. */
export const EXPORT_TOO_LARGE_TEXT = '文件超过 64 MiB，安装版暂不支持一次导出这么大的文件。';
/** The text of any other failed save. */
export const SAVE_FAILED_TEXT = '无法写入所选文件，请重新选择保存位置。';

/** A multiple of 3, so that the joined Base64 of the pieces is the Base64 of the whole. */
const BASE64_PIECE = 24_576;

let lastFailure: DeliveryFailure | null = null;

/** The last delivery failure, kept for the caller; null after a success. */
export function lastDeliveryFailure(): DeliveryFailure | null {
  return lastFailure;
}

/** Standard padded Base64 of the bytes, built piece by piece. */
export function toBase64(bytes: Uint8Array): string {
  const pieces: string[] = [];
  for (let at = 0; at < bytes.length; at += BASE64_PIECE) {
    const piece = bytes.subarray(at, at + BASE64_PIECE);
    let binary = '';
    for (let i = 0; i < piece.length; i += 1) binary += String.fromCharCode(piece[i]!);
    pieces.push(btoa(binary));
  }
  return pieces.join('');
}

function failed(code: string, copy: string): DeliveryOutcome {
  lastFailure = { code, copy };
  return 'failed';
}

/** Hands the file to the host's atomic save (or downloads it in a browser) and answers the outcome. */
export async function deliverExport(file: ExportFile, target: DeliveryTarget): Promise<DeliveryOutcome> {
  if (target.kind === 'browser') {
    target.download(file);
    lastFailure = null;
    return 'downloaded';
  }
  if (file.bytes.length > MAX_EXPORT_BYTES) return failed('EXPORT_TOO_LARGE', EXPORT_TOO_LARGE_TEXT);
  let answer: { kind: string };
  try {
    answer = await target.saveAtomically({ suggestedName: file.fileName, bytesBase64: toBase64(file.bytes) });
  } catch (error) {
    const code = typeof error === 'string' ? error : error instanceof Error && error.message !== '' ? error.message : 'SAVE_FAILED';
    return failed(code, code === 'EXPORT_TOO_LARGE' ? EXPORT_TOO_LARGE_TEXT : SAVE_FAILED_TEXT);
  }
  lastFailure = null;
  return answer.kind === 'saved' ? 'saved' : 'cancelled';
}
