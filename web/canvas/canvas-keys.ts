// The canvas's own key bindings. Kept in one table so that the full command catalogue can take
// them over.

export type CanvasCommand =
  | 'mindmap.navigateRight'
  | 'mindmap.navigateLeft'
  | 'mindmap.navigateDown'
  | 'mindmap.navigateUp'
  | 'view.zoomIn'
  | 'view.zoomOut'
  | 'view.zoomReset'
  | 'view.fit'
  | 'view.centerSelection';

interface Binding {
  key: string;
  ctrl?: boolean;
  command: CanvasCommand;
}

export const CANVAS_KEY_BINDINGS: readonly Binding[] = [
  { key: 'ArrowRight', command: 'mindmap.navigateRight' },
  { key: 'ArrowLeft', command: 'mindmap.navigateLeft' },
  { key: 'ArrowDown', command: 'mindmap.navigateDown' },
  { key: 'ArrowUp', command: 'mindmap.navigateUp' },
  { key: '=', ctrl: true, command: 'view.zoomIn' },
  { key: '+', ctrl: true, command: 'view.zoomIn' },
  { key: '-', ctrl: true, command: 'view.zoomOut' },
  { key: '0', ctrl: true, command: 'view.zoomReset' },
  { key: 'F', ctrl: true, command: 'view.fit' },
];

export interface KeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export function canvasCommandForKey(event: KeyLike): CanvasCommand | null {
  if (event.altKey) return null;
  const ctrl = event.ctrlKey || event.metaKey;
  const key = event.key.length === 1 ? event.key.toUpperCase() : event.key;
  for (const b of CANVAS_KEY_BINDINGS) {
    const want = b.key.length === 1 ? b.key.toUpperCase() : b.key;
    if (want === key && (b.ctrl ?? false) === ctrl && (b.ctrl || !event.shiftKey)) return b.command;
  }
  return null;
}
