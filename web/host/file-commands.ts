// Typed wrappers of the host's file commands: the atomic save behind a save dialog, the import
// dialog with its opaque file handles, and the files the host was started with.
import { invoke } from './bridge';

/** What the front end hands the host to save: the proposed name and the bytes in padded Base64. */
export interface SaveRequest {
  suggestedName: string;
  bytesBase64: string;
}

/** How a save ended: written at a location, or the dialog cancelled. */
export type SaveResult = { kind: 'saved'; location: string } | { kind: 'cancelled' };

/** A file the host was asked to open, with its whole content in Base64. */
export interface PendingOpenFile {
  fileName: string;
  bytesBase64: string;
}

/** A file chosen in the host's import dialog: its name, size and the handle its bytes are read by. */
export interface ChosenImportFile {
  fileName: string;
  size: number;
  handle: string;
}

/** Shows the save dialog and writes the bytes atomically where the user chose; rejects with the host's error text. */
export function saveAtomically(request: SaveRequest): Promise<SaveResult> {
  return invoke<SaveResult>('save_atomically', { request });
}

/** Takes the next files the host was started with (an empty list once all are taken). */
export function takePendingOpenFiles(): Promise<PendingOpenFile[]> {
  return invoke<PendingOpenFile[]>('take_pending_open_files');
}

/** Shows the host's import dialog (titled and filtered for a backup when restoring); null when the user cancelled. */
export function chooseImportFile(purpose: 'import' | 'restore' = 'import'): Promise<ChosenImportFile | null> {
  return invoke<ChosenImportFile | null>('choose_import_file', { purpose });
}

/** Reads a file chosen in the import dialog by its handle, as Base64. */
export function readImportFile(handle: string): Promise<string> {
  return invoke<string>('read_import_file', { handle });
}
