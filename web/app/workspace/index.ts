export { WorkspaceScreen, DEFAULT_DOCUMENT_ID } from './WorkspaceScreen';
export { openWorkspaceDocument, NEW_DOCUMENT_ID, UNTITLED_DOCUMENT } from './workspace-kernel';
export type { WorkspaceKernel } from './workspace-kernel';
