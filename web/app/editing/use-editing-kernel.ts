// Opens the document of a workspace in the CRDT kernel and starts its editor session.

import { useEffect, useState } from 'preact/hooks';
import type { Document } from '../../model/index';
import { EditorSession, formatBinding, COMMAND_CATALOGUE } from '../../editing/index';
import { LoroKernel, loadLoro } from '../../persistence/index';

export type EditingOpen =
  | { state: 'loading' }
  | { state: 'failed'; message: string }
  | { state: 'ready'; kernel: LoroKernel; session: EditorSession };

const CREATE_CHILD = COMMAND_CATALOGUE.find((c) => c.id === 'node.createChild');

export function platformName(): string {
  return /Mac|iPhone|iPad/.test(navigator.platform || navigator.userAgent) ? 'mac' : 'windows';
}

export function useEditingKernel(source: { toPortable(): Document }): EditingOpen {
  const [open, setOpen] = useState<EditingOpen>({ state: 'loading' });
  useEffect(() => {
    let kernel: LoroKernel | null = null;
    let cancelled = false;
    loadLoro()
      .then(() => {
        if (cancelled) return;
        kernel = LoroKernel.fromPortable(source.toPortable());
        const platform = platformName();
        const first = CREATE_CHILD?.bindings[0];
        const session = new EditorSession(kernel, { createChildKey: () => (first ? formatBinding(first, platform) : undefined) });
        setOpen({ state: 'ready', kernel, session });
      })
      .catch((error: unknown) => {
        if (!cancelled) setOpen({ state: 'failed', message: error instanceof Error ? error.message : String(error) });
      });
    return () => {
      cancelled = true;
      kernel?.dispose();
    };
  }, [source]);
  return open;
}
