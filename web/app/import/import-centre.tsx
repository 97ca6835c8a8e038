// Where files enter the import flow in a window: the picker (the host's import dialog on the
// desktop, a file input in a browser), files dropped anywhere on the window, and the files the host
// was started with, taken once when the application page starts. Only drags that carry files are
// handled, so dragging topics on the map is left alone.

import { useEffect, useRef } from 'preact/hooks';
import { chooseImportFile, hostAvailable, hostErrorText, readImportFile, takePendingOpenFiles } from '../../host/index';
import { IMPORT_LIMITS } from '../../formats/index';
import { hostFileBytes, type ImportIntake } from './import-intake';
import { ImportPreview } from './import-preview';
import './import.css';

/** The file types the picker offers. */
export const IMPORT_ACCEPT = '.json,.nodera,.nodera.json,.md,.markdown,.txt,.opml,.mm,.xmind,application/json,text/markdown,text/x-opml,text/plain';
/** The file types a backup is written in. */
const RESTORE_ACCEPT = 'application/json,.json,.nodera.json,.nodera';
const RESTORE_UNREADABLE = '无法读取备份文件。';

/** Why a file is picked: to import it, or to restore a backup (which reads the same way). */
export type PickPurpose = 'import' | 'restore';

let pickInBrowser: ((purpose: PickPurpose) => void) | null = null;

/** The last path component of a name from the host ("import" when empty). */
function baseName(name: string): string {
  const last = name.split(/[/\\]/).pop() ?? '';
  return last === '' ? 'import' : last;
}

/** Asks the user for a file to import or a backup to restore: the host's dialog on the desktop, the page's file input in a browser. */
export async function pickImportFile(intake: ImportIntake, purpose: PickPurpose = 'import'): Promise<void> {
  if (!hostAvailable()) {
    pickInBrowser?.(purpose);
    return;
  }
  let chosen;
  try {
    chosen = await chooseImportFile(purpose);
  } catch (error) {
    intake.refuse('', hostErrorText(error));
    return;
  }
  if (!chosen) return;
  const fileName = baseName(chosen.fileName);
  if (chosen.size > IMPORT_LIMITS.maxSourceBytes) {
    intake.refuse(fileName, '文件超过 50 MiB 导入上限，尚未读取');
    return;
  }
  try {
    const decoded = hostFileBytes(await readImportFile(chosen.handle));
    if (decoded.ok) intake.add([{ fileName, input: decoded.bytes }]);
    else intake.refuse(fileName, decoded.message);
  } catch (error) {
    intake.refuse(fileName, purpose === 'restore' ? RESTORE_UNREADABLE : hostErrorText(error));
  }
}

function carriesFiles(event: DragEvent): boolean {
  return event.dataTransfer?.types.includes('Files') ?? false;
}

/** Takes the host's queued files until it answers an empty list. */
async function takeHostFiles(intake: ImportIntake): Promise<void> {
  for (;;) {
    let files;
    try {
      files = await takePendingOpenFiles();
    } catch {
      return;
    }
    if (files.length === 0) return;
    for (const file of files) intake.addFromHost(file.fileName, file.bytesBase64);
  }
}

/** The import dialog, the file input and the window's file drop for one intake. */
export function ImportCentre({ intake }: { intake: ImportIntake }) {
  const input = useRef<HTMLInputElement>(null);
  const restoreInput = useRef<HTMLInputElement>(null);

  useEffect(() => {
    pickInBrowser = (purpose) => (purpose === 'restore' ? restoreInput : input).current?.click();
    const onDragOver = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
    };
    const onDrop = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      // Never let the web view navigate to the dropped file.
      event.preventDefault();
      const files = [...(event.dataTransfer?.files ?? [])];
      intake.add(files.map((file) => ({ fileName: file.name, input: file })));
    };
    window.addEventListener('dragover', onDragOver);
    window.addEventListener('drop', onDrop);
    if (hostAvailable()) void takeHostFiles(intake);
    return () => {
      pickInBrowser = null;
      window.removeEventListener('dragover', onDragOver);
      window.removeEventListener('drop', onDrop);
    };
  }, [intake]);

  const takeChosen = (event: Event) => {
    const element = event.currentTarget as HTMLInputElement;
    const files = [...(element.files ?? [])];
    element.value = '';
    intake.add(files.map((file) => ({ fileName: file.name, input: file })));
  };

  return (
    <>
      <input ref={input} type="file" class="import-input" accept={IMPORT_ACCEPT} multiple hidden data-import-input="" onChange={takeChosen} />
      <input ref={restoreInput} type="file" class="import-input" accept={RESTORE_ACCEPT} hidden data-restore-input="" onChange={takeChosen} />
      <ImportPreview intake={intake} />
      {intake.notice.value && (
        <p class="import-notice" role="status">
          {intake.notice.value}
        </p>
      )}
    </>
  );
}
