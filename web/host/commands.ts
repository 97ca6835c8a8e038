// Typed wrappers of the host commands and framework operations, each with the fallback a plain
// browser page uses when there is no host.
import { hostAvailable, invoke } from './bridge';

export interface PlatformInfo {
  shell: string;
  product: string;
  os: string;
  arch: string;
  offlineCapable: boolean;
  signing: string;
}

export type SettingsSection = 'general' | 'shortcuts' | 'account' | 'storage' | 'updates';
export type ResizeEdge = 'north' | 'south' | 'east' | 'west' | 'north-east' | 'north-west' | 'south-east' | 'south-west';

export function platformInfo(): Promise<PlatformInfo> {
  return invoke<PlatformInfo>('platform_info');
}

export function syncWindowChromeTheme(dark: boolean): Promise<null> {
  return invoke<null>('sync_window_chrome_theme', { dark });
}

export function openSettingsWindow(section: string | null, dark: boolean | null, language: string | null): Promise<null> {
  return invoke<null>('open_settings_window', { section, dark, language });
}

export function setDocumentEdited(edited: boolean): Promise<null> {
  return invoke<null>('set_document_edited', { edited });
}

export function triggerHaptic(kind: string): Promise<null> {
  return invoke<null>('trigger_haptic', { kind });
}

/** Opens a link in the user's browser; a new browsing context when the host cannot. */
export async function openExternalUrl(url: string): Promise<void> {
  try {
    await invoke<null>('open_external_url', { url });
  } catch {
    window.open(url, '_blank', 'noopener,noreferrer');
  }
}

/** The platform's print flow for this page; the page's own print when the host cannot. */
export async function printWindow(): Promise<void> {
  try {
    await invoke<null>('print_window');
  } catch {
    window.print();
  }
}

/** Title-bar double-click: the host toggles maximise; without it the page goes full screen. */
export async function handleTitlebarDoubleClick(): Promise<void> {
  try {
    await invoke<null>('handle_titlebar_double_click');
  } catch {
    await toggleMaximize();
  }
}

export async function toggleMaximize(): Promise<void> {
  if (hostAvailable()) {
    await invoke<null>('window.toggle_maximize');
    return;
  }
  if (document.fullscreenElement) await document.exitFullscreen().catch(() => undefined);
  else await document.documentElement.requestFullscreen?.().catch(() => undefined);
}

export async function isMaximized(): Promise<boolean> {
  if (hostAvailable()) return invoke<boolean>('window.is_maximized');
  return document.fullscreenElement !== null;
}

export function minimizeWindow(): Promise<null> {
  return invoke<null>('window.minimize');
}

export function closeWindow(): Promise<void> {
  if (hostAvailable()) return invoke<null>('window.close').then(() => undefined);
  window.close();
  return Promise.resolve();
}

export function startDragging(): Promise<null> {
  return invoke<null>('window.start_dragging');
}

export function startResizeDragging(edge: ResizeEdge): Promise<null> {
  return invoke<null>('window.start_resize_dragging', { edge });
}

export async function setWindowTitle(title: string): Promise<void> {
  document.title = title;
  if (hostAvailable()) await invoke<null>('window.set_title', { title });
}

export function setWindowTheme(dark: boolean): Promise<null> {
  return invoke<null>('window.set_theme', { dark });
}

/** Tells the application's other windows about a change they share. */
export function emitToWindows(event: 'nodera://prefs-updated' | 'nodera://settings-action', payload: unknown): Promise<null> {
  return invoke<null>('event.emit', { event, payload });
}
