// Where an exported file goes from this page: the host's atomic save behind its save dialog, or,
// in a plain browser, a download under the file's name.

import type { DeliveryTarget, ExportFile } from '../../export/index';
import { hostAvailable, saveAtomically } from '../../host/index';

function download(file: ExportFile): void {
  const url = URL.createObjectURL(new Blob([file.bytes as Uint8Array<ArrayBuffer>], { type: file.mimeType }));
  const link = document.createElement('a');
  link.href = url;
  link.download = file.fileName;
  link.click();
  // The download has taken the bytes once the click is handled; the address is then let go.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

/** The delivery target of this page: the host when there is one, else a browser download. */
export function exportDeliveryTarget(): DeliveryTarget {
  return hostAvailable() ? { kind: 'host', saveAtomically } : { kind: 'browser', download };
}
