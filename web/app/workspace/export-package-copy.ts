// "导出脑图副本（含附件）": the whole document with the attachment bytes this window has, packed as
// a `.nodera` package and delivered through the host's save dialog, or downloaded in a browser.

import { deliverExport, exportStatusText, fileNameBase, lastDeliveryFailure, type ExportFile } from '../../export/index';
import { packPackage } from '../../formats/index';
import { hostAvailable, saveAtomically } from '../../host/index';
import type { Document } from '../../model/index';
import { assetBytes } from './asset-bytes';

/** The package's MIME type. */
const PACKAGE_MIME = 'application/vnd.nodera+zip';

function download(file: ExportFile): void {
  const url = URL.createObjectURL(new Blob([file.bytes as Uint8Array<ArrayBuffer>], { type: file.mimeType }));
  const link = document.createElement('a');
  link.href = url;
  link.download = file.fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The download has taken the bytes once the click is handled.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

/** Exports the document as a package with its attachments; answers the status text to show. */
export async function exportPackageCopy(documentToExport: Document): Promise<string> {
  const packed = await packPackage(documentToExport, { assets: await assetBytes(documentToExport.assets) });
  if (!packed.ok) return packed.message;
  const fileName = `${fileNameBase(documentToExport.title)}.nodera`;
  const outcome = await deliverExport(
    { fileName, bytes: packed.bytes, mimeType: PACKAGE_MIME },
    hostAvailable() ? { kind: 'host', saveAtomically } : { kind: 'browser', download },
  );
  return outcome === 'failed' ? (lastDeliveryFailure()?.copy ?? exportStatusText(outcome, fileName)) : exportStatusText(outcome, fileName);
}
