// Typed wrappers of the host commands and framework operations, each with the fallback a plain
// browser page uses when there is no host.
import { hostAvailable, invoke } from './bridge';

/** What the host says about itself and the system it runs on. */
export interface PlatformInfo {
  shell: string;
  product: string;
  os: string;
  arch: string;
  offlineCapable: boolean;
  signing: string;
}

/** The sections of the settings window, in the order it lists them. */
export const SETTINGS_SECTIONS = ['general', 'shortcuts', 'account', 'storage', 'updates'] as const;
/** A section of the settings window. */
export type SettingsSection = (typeof SETTINGS_SECTIONS)[number];
/** The window edge or corner a resize drag starts from. */
export type ResizeEdge = 'north' | 'south' | 'east' | 'west' | 'north-east' | 'north-west' | 'south-east' | 'south-west';

/** Asks the host about itself and the system it runs on. */
export function platformInfo(): Promise<PlatformInfo> {
  return invoke<PlatformInfo>('platform_info');
}

/** Gives the window's frame the light or dark look of the page. */
export function syncWindowChromeTheme(dark: boolean): Promise<null> {
  return invoke<null>('sync_window_chrome_theme', { dark });
}

/** Opens the settings window on a section, in the page's theme and language (null: the host's choice). */
export function openSettingsWindow(section: string | null, dark: boolean | null, language: string | null): Promise<null> {
  return invoke<null>('open_settings_window', { section, dark, language });
}

/** Marks the window as holding unsaved changes, where the system shows such a mark. */
export function setDocumentEdited(edited: boolean): Promise<null> {
  return invoke<null>('set_document_edited', { edited });
}

/** Asks for trackpad feedback of the given kind, where the system has it. */
export function triggerHaptic(kind: string): Promise<null> {
  return invoke<null>('trigger_haptic', { kind });
}

/**
 * Opens a link in the user's browser; a new browsing context in a page without the host. A link
 * the host refuses (its URL policy) rejects with the host's code and is never opened some other way.
 */
export async function openExternalUrl(url: string): Promise<void> {
  if (!hostAvailable()) {
    window.open(url, '_blank', 'noopener,noreferrer');
    return;
  }
  await invoke<null>('open_external_url', { url });
}

/** The platform's print flow for this page; the page's own print when the host cannot. */
export async function printWindow(): Promise<void> {
  try {
    await invoke<null>('print_window');
  } catch {
    window.print();
  }
}

/** Maximises or restores the window (caption button, title-bar double-click); without the host the page goes full screen or back. */
export async function toggleMaximize(): Promise<void> {
  if (hostAvailable()) {
    await invoke<null>('window.toggle_maximize');
    return;
  }
  if (document.fullscreenElement) await document.exitFullscreen().catch(() => undefined);
  else await document.documentElement.requestFullscreen?.().catch(() => undefined);
}

/** Whether the window is maximised; in a plain browser, whether the page is full screen. */
export async function isMaximized(): Promise<boolean> {
  if (hostAvailable()) return invoke<boolean>('window.is_maximized');
  return document.fullscreenElement !== null;
}

/** Minimises the window. */
export function minimizeWindow(): Promise<null> {
  return invoke<null>('window.minimize');
}

/** Closes the window (the tab in a plain browser). */
export function closeWindow(): Promise<void> {
  if (hostAvailable()) return invoke<null>('window.close').then(() => undefined);
  window.close();
  return Promise.resolve();
}

/** Lets the system move the window with the pressed pointer. */
export function startDragging(): Promise<null> {
  return invoke<null>('window.start_dragging');
}

/** Lets the system resize the window from this edge with the pressed pointer. */
export function startResizeDragging(edge: ResizeEdge): Promise<null> {
  return invoke<null>('window.start_resize_dragging', { edge });
}

/** Sets the page title and, inside the host, the window title. */
export async function setWindowTitle(title: string): Promise<void> {
  document.title = title;
  if (hostAvailable()) await invoke<null>('window.set_title', { title });
}

/** Gives the window the light or dark system theme. */
export function setWindowTheme(dark: boolean): Promise<null> {
  return invoke<null>('window.set_theme', { dark });
}

/** Tells the application's other windows about a change they share. */
export function emitToWindows(event: 'nodera://prefs-updated' | 'nodera://settings-action', payload: unknown): Promise<null> {
  return invoke<null>('event.emit', { event, payload });
}

/** A close-handshake announcement on "nodera://lifecycle"; focus changes carry no epoch. */
export interface LifecyclePayload {
  event: 'before-close' | 'close-cancelled' | 'close-hidden' | 'background' | 'foreground';
  /** The handshake's epoch as a decimal string. */
  epoch?: string;
}

/** Acknowledges the close announced with `epoch`; false when the host no longer waits for it. */
export function beginCloseFlush(epoch: string): Promise<boolean> {
  return invoke<boolean>('begin_close_flush', { epoch });
}

/** Tells the host that everything is saved for the close of `epoch`: the window closes. */
export function confirmClose(epoch: string): Promise<null> {
  return invoke<null>('confirm_close', { epoch });
}

/** Tells the host that the flush for the close of `epoch` failed: it asks the user. */
export function closeFlushFailed(epoch: string): Promise<null> {
  return invoke<null>('close_flush_failed', { epoch });
}
