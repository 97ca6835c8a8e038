export { WorkspaceScreen, DEFAULT_DOCUMENT_ID } from './workspace-screen';
export { openWorkspaceDocument, NEW_DOCUMENT_ID, UNTITLED_DOCUMENT } from './workspace-kernel';
export type { WorkspaceKernel } from './workspace-kernel';
