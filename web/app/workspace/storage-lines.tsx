// The storage lines of the workspace under its toolbar: a loss of local documents the user cannot
// ignore, storage running short, and the kind of the last failed save, each with its action line.
// The estimate is read when the workspace opens and again after every failed save.

import { useSignal } from '@preact/signals';
import { useEffect } from 'preact/hooks';
import {
  presenceLine,
  pressureLevel,
  pressureLine,
  readStorageEstimate,
  workspaceShowsPresence,
  writeFailureLine,
  type PressureLevel,
  type StorageLine,
  type WriteFailureKind,
} from '../../persistence/index';
import { libraryPresence } from './library-presence';

function Line({ line }: { line: StorageLine }) {
  return (
    <p class="workspace-storage-line" data-tone={line.tone} role={line.tone === 'alarm' ? 'alert' : 'status'}>
      <span class="workspace-storage-text">{line.text}</span>
      {line.action && <span class="workspace-storage-action">{line.action}</span>}
    </p>
  );
}

/** The workspace's storage lines; `writeFailure` is the kind of the last failed save, null while saving works. */
export function StorageLines({ writeFailure }: { writeFailure: WriteFailureKind | null }) {
  const pressure = useSignal<PressureLevel>('unknown');
  useEffect(() => {
    let current = true;
    void readStorageEstimate().then((estimate) => {
      if (current) pressure.value = pressureLevel(estimate);
    });
    return () => {
      current = false;
    };
  }, [writeFailure]);
  const found = libraryPresence.value;
  const lines: StorageLine[] = [];
  if (found && workspaceShowsPresence(found.presence, found.facts)) lines.push(presenceLine(found.presence, found.facts));
  const short = pressureLine(pressure.value);
  if (short) lines.push(short);
  if (writeFailure) lines.push(writeFailureLine(writeFailure));
  return (
    <>
      {lines.map((line) => (
        <Line key={line.text} line={line} />
      ))}
    </>
  );
}
