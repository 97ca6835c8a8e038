import type { ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import {
  closeWindow,
  hostAvailable,
  isMaximized,
  minimizeWindow,
  startDragging,
  startResizeDragging,
  toggleMaximize,
  type ResizeEdge,
} from '../host/index';

const EDGES: readonly ResizeEdge[] = ['north', 'south', 'east', 'west', 'north-east', 'north-west', 'south-east', 'south-west'];
// A press becomes a window drag only once the pointer moves, so that a double-click still arrives.
const DRAG_THRESHOLD = 3;

function CaptionIcon({ kind }: { kind: 'minimize' | 'maximize' | 'restore' | 'close' }) {
  const paths = {
    minimize: 'M2 6.5h8',
    maximize: 'M2.5 2.5h7v7h-7z',
    restore: 'M2.5 4.5h5v5h-5z M4.5 4.5v-2h5v5h-2',
    close: 'M2.5 2.5l7 7 M9.5 2.5l-7 7',
  } as const;
  return (
    <svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true">
      <path d={paths[kind]} fill="none" stroke="currentColor" stroke-width="1.1" />
    </svg>
  );
}

/** The window's own frame: resize edges, the title bar with its drag region and caption buttons, then the page. */
export function WindowFrame({ title, children }: { title: string; children?: ComponentChildren }) {
  const host = hostAvailable();
  const [maximized, setMaximized] = useState(false);
  const press = useRef<{ x: number; y: number } | null>(null);

  useEffect(() => {
    const refresh = () => void isMaximized().then(setMaximized, () => undefined);
    refresh();
    window.addEventListener('resize', refresh);
    document.addEventListener('fullscreenchange', refresh);
    return () => {
      window.removeEventListener('resize', refresh);
      document.removeEventListener('fullscreenchange', refresh);
    };
  }, []);

  const onPointerDown = (event: PointerEvent) => {
    press.current = event.button === 0 && event.target === event.currentTarget ? { x: event.screenX, y: event.screenY } : null;
  };
  const onPointerMove = (event: PointerEvent) => {
    const start = press.current;
    if (!start || !host || (event.buttons & 1) === 0) return;
    if (Math.abs(event.screenX - start.x) + Math.abs(event.screenY - start.y) < DRAG_THRESHOLD) return;
    press.current = null;
    void startDragging().catch(() => undefined);
  };

  return (
    <div class="window-frame" data-maximized={maximized ? 'true' : 'false'}>
      {host && !maximized && (
        <div class="resize-edges" aria-hidden="true">
          {EDGES.map((edge) => (
            <div
              key={edge}
              class={`resize-edge resize-${edge}`}
              onPointerDown={(event) => {
                if (event.button === 0) void startResizeDragging(edge).catch(() => undefined);
              }}
            />
          ))}
        </div>
      )}
      <header
        class="titlebar"
        data-drag-region=""
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={() => (press.current = null)}
        onDblClick={(event) => {
          if (event.target === event.currentTarget || (event.target as Element).closest('.titlebar-title')) {
            void toggleMaximize();
          }
        }}
      >
        <div class="titlebar-title">
          <span class="brand-mark" aria-hidden="true" />
          <span>{title}</span>
        </div>
        <div class="caption-buttons" role="group" aria-label="窗口">
          {host && (
            <button type="button" class="caption-button" aria-label="最小化" title="最小化" onClick={() => void minimizeWindow()}>
              <CaptionIcon kind="minimize" />
            </button>
          )}
          <button
            type="button"
            class="caption-button"
            aria-label={maximized ? '还原' : '最大化'}
            title={maximized ? '还原' : '最大化'}
            onClick={() => void toggleMaximize().then(() => isMaximized().then(setMaximized))}
          >
            <CaptionIcon kind={maximized ? 'restore' : 'maximize'} />
          </button>
          {host && (
            <button type="button" class="caption-button caption-close" aria-label="关闭" title="关闭" onClick={() => void closeWindow()}>
              <CaptionIcon kind="close" />
            </button>
          )}
        </div>
      </header>
      <main class="window-content">{children}</main>
    </div>
  );
}
