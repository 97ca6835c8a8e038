// The editor session of an opened document.

import { COMMAND_CATALOGUE, EditorSession, formatBinding, type EditingKernel } from '../../editing/index';
import { platformName } from './platform-name';

const CREATE_CHILD = COMMAND_CATALOGUE.find((c) => c.id === 'node.createChild');

/** A session editing this kernel's document, which names the platform's key for a new child topic. */
export function createEditorSession(kernel: EditingKernel): EditorSession {
  const first = CREATE_CHILD?.bindings[0];
  const key = first ? formatBinding(first, platformName()) : undefined;
  return new EditorSession(kernel, { createChildKey: () => key });
}
