export { hostAvailable, invoke, listen, hostErrorText, HostUnavailableError } from './bridge';
export type { HostEvent } from './bridge';
export {
  platformInfo,
  syncWindowChromeTheme,
  openSettingsWindow,
  setDocumentEdited,
  triggerHaptic,
  openExternalUrl,
  printWindow,
  handleTitlebarDoubleClick,
  toggleMaximize,
  isMaximized,
  minimizeWindow,
  closeWindow,
  startDragging,
  startResizeDragging,
  setWindowTitle,
  setWindowTheme,
  emitToWindows,
} from './commands';
export type { PlatformInfo, SettingsSection, ResizeEdge } from './commands';
