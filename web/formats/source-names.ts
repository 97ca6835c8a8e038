// Titles taken from the imported file's name.

import { singleLine } from './text-source';

/** The file name without directories and its last extension, on one line; "" without a name. */
export function fileTitle(fileName: string | null): string {
  if (!fileName) return '';
  const base = fileName.slice(Math.max(fileName.lastIndexOf('/'), fileName.lastIndexOf('\\')) + 1);
  const dot = base.lastIndexOf('.');
  return singleLine(dot >= 0 ? base.slice(0, dot) : base);
}
