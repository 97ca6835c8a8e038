// Public surface of the page side of the host bridge: typed commands and events, with a browser
// fallback where one makes sense. The only module that touches the bridge global the host injects
// (`window.__NODERA_HOST__`); everything else reaches the host through here. Imports nothing of the
// front end's own.

export { hostAvailable, invoke, listen, hostErrorText, HostUnavailableError } from './bridge';
export type { HostEvent } from './bridge';
export {
  SETTINGS_SECTIONS,
  platformInfo,
  syncWindowChromeTheme,
  openSettingsWindow,
  setDocumentEdited,
  triggerHaptic,
  openExternalUrl,
  printWindow,
  toggleMaximize,
  isMaximized,
  minimizeWindow,
  closeWindow,
  startDragging,
  startResizeDragging,
  setWindowTitle,
  setWindowTheme,
  emitToWindows,
  beginCloseFlush,
  confirmClose,
  closeFlushFailed,
} from './commands';
export type { PlatformInfo, SettingsSection, ResizeEdge, LifecyclePayload } from './commands';
export { RECENT_DOCUMENTS_LIMIT, syncRecentDocuments } from './recent-documents';
export type { RecentDocumentEntry } from './recent-documents';
export { chooseImportFile, readImportFile, saveAtomically, takePendingOpenFiles } from './file-commands';
export type { ChosenImportFile, PendingOpenFile, SaveRequest, SaveResult } from './file-commands';
