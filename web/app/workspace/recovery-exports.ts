// The two ways out when the local store cannot be trusted: the text recovery copy (the document's
// JSON, no attachment bytes) and the full copy (a package with the attachments this window has).
// Both go where every export goes: the host's save dialog and atomic write on the desktop, a
// download in a plain browser.

import { TEXT_RECOVERY_NOTE, deliverExport, exportStatusText, fileNameBase, lastDeliveryFailure, textRecoveryCopy, type ExportFile } from '../../export/index';
import { packPackage } from '../../formats/index';
import type { Document } from '../../model/index';
import { exportDeliveryTarget } from '../editing/export-delivery';
import { assetBytes } from './asset-bytes';

/** Any failure other than building the copy or delivering it. */
const FAILED = '未能生成副本，请重试；当前编辑内容仍保留。';
const PACKAGE_MIME = 'application/vnd.nodera+zip';

function reason(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Delivers a built copy and answers the status text, with `note` after a success. */
async function deliver(file: ExportFile, note: string): Promise<string> {
  const outcome = await deliverExport(file, exportDeliveryTarget());
  if (outcome === 'failed') return lastDeliveryFailure()?.copy ?? exportStatusText(outcome, file.fileName);
  const text = exportStatusText(outcome, file.fileName);
  return outcome === 'saved' || outcome === 'downloaded' ? `${text}${note}` : text;
}

/** Exports the text recovery copy of `read()`'s document; answers the message to show. */
export async function exportTextRecovery(read: () => Document): Promise<string> {
  let copy: { fileName: string; text: string };
  try {
    copy = textRecoveryCopy(read());
  } catch (error) {
    return `正文恢复文件未生成：${reason(error)}`;
  }
  try {
    return await deliver({ fileName: copy.fileName, bytes: new TextEncoder().encode(copy.text), mimeType: 'application/json' }, `。${TEXT_RECOVERY_NOTE}`);
  } catch {
    return FAILED;
  }
}

/** The document packed with the attachments this window has, as a file to deliver; or why it was not built. */
export async function packageCopy(source: Document): Promise<{ ok: true; file: ExportFile } | { ok: false; message: string }> {
  const packed = await packPackage(source, { assets: await assetBytes(source.assets) });
  if (!packed.ok) return packed;
  return { ok: true, file: { fileName: `${fileNameBase(source.title)}.nodera`, bytes: packed.bytes, mimeType: PACKAGE_MIME } };
}

/** Exports the document as a package with its attachments; answers the message to show. */
export async function exportPackageCopy(read: () => Document): Promise<string> {
  try {
    const built = await packageCopy(read());
    if (!built.ok) return `完整副本未生成：${built.message}`;
    return await deliver(built.file, '');
  } catch (error) {
    return error instanceof Error && error.message !== '' ? `完整副本未生成：${error.message}` : FAILED;
  }
}
