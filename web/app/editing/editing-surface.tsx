// The editing surface of a workspace: menus, the view switch, the branch-focus breadcrumb, the
// mind map or the outline, the one title editor, the palette, the shortcut sheet and the status
// line; and the key dispatcher that claims the editor's keys before the web view does.

import { useEffect, useMemo, useRef } from 'preact/hooks';
import type { ComponentChildren } from 'preact';
import type { Sheet } from '../../model/index';
import { registerFlusher } from '../../persistence/index';
import { ClipboardService, breadcrumb, readKeymapPreset, type CanvasActions, type EditorSession } from '../../editing/index';
import { CommandPalette } from './command-palette';
import { HistoryCapacityNotice, type HistoryResetRun } from './history-capacity-notice';
import { EditorController } from './editor-controller';
import { MenuBar } from './menu-bar';
import { OutlineView } from './outline-view';
import { ShortcutSheet } from './shortcut-sheet';
import { TitleEditor } from './title-editor';
import { platformName } from './platform-name';
import './editing.css';

/** What the workspace hands the editing surface. */
export interface EditingSurfaceProps {
  session: EditorSession;
  /** The sheet shown; the editor's view state follows it. */
  sheet: Sheet;
  canvas: () => CanvasActions | null;
  /** The mind-map canvas, drawing the controller's view state; mounted only while the map view is shown. */
  renderMindmap: (controller: EditorController) => ComponentChildren;
  /** Saves the document now and shows the save status (Mod+S, the menu's "保存", the palette). */
  onSaveNow?: () => void;
  /** Saves and clears the local undo and redo history once it is full; absent where nothing saves. */
  onResetHistory?: HistoryResetRun;
}

function browserClipboard() {
  const clipboard = navigator.clipboard;
  if (!clipboard) return undefined;
  return {
    writeText: (text: string) => clipboard.writeText(text),
    readText: () => clipboard.readText(),
  };
}

function localStore() {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

const TYPING_KEY = /^.$/u;

/** The editor of one document window around the map or the outline; see the file comment. */
export function EditingSurface(props: EditingSurfaceProps) {
  const latest = useRef(props);
  latest.current = props;
  const body = useRef<HTMLDivElement>(null);

  const controller = useMemo(() => {
    const focusView = () => {
      const frame = body.current?.querySelector<HTMLElement>('[data-view]');
      if (frame && document.activeElement !== frame) frame.focus({ preventScroll: true });
    };
    return new EditorController(props.session, {
      canvas: () => latest.current.canvas(),
      clipboard: new ClipboardService({
        system: browserClipboard(),
        store: localStore(),
        confirmOmittedRelations: async (count) => window.confirm(`有 ${count} 条关系指向复制范围之外，粘贴后不会保留。继续粘贴吗？`),
      }),
      platform: platformName(),
      preset: readKeymapPreset(localStore()),
      focusView,
      saveNow: () => {
        const save = latest.current.onSaveNow;
        save?.();
        return save !== undefined;
      },
      focusOut: (backwards) => {
        const all = [...document.querySelectorAll<HTMLElement>('button, input, select, textarea, [tabindex="0"]')].filter(
          (el) => !body.current?.contains(el) && !el.hasAttribute('disabled') && el.offsetParent !== null,
        );
        const here = body.current;
        if (!here) return;
        const after = all.filter((el) => here.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING);
        const before = all.filter((el) => here.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_PRECEDING);
        const target = backwards ? before[before.length - 1] ?? after[after.length - 1] : after[0] ?? before[0];
        target?.focus();
      },
    });
  }, [props.session]);

  // Keys are claimed on the way down, before the canvas or the web view act on them.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      if (controller.handleKey(event)) {
        event.preventDefault();
        event.stopPropagation();
        if (controller.editingNodeId === null && !controller.paletteOpen.value && !controller.sheetOpen.value) {
          const active = document.activeElement;
          if (!active || active === document.body || body.current?.contains(active)) controller.focusViewSoon();
        }
        return;
      }
      if (!event.ctrlKey && !event.metaKey && !event.altKey && !event.isComposing && event.keyCode !== 229 && TYPING_KEY.test(event.key)) {
        if (controller.typeToEdit(event.key)) event.preventDefault();
      }
    };
    const onFocusIn = () => {
      const active = document.activeElement;
      controller.editorFocused.value = !!active && !!body.current?.contains(active);
    };
    // Focus leaving for nowhere (the body) sends no focusin; look again once it has settled.
    const onFocusOut = () => queueMicrotask(onFocusIn);
    window.addEventListener('keydown', onKey, true);
    document.addEventListener('focusin', onFocusIn);
    document.addEventListener('focusout', onFocusOut);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      document.removeEventListener('focusin', onFocusIn);
      document.removeEventListener('focusout', onFocusOut);
    };
  }, [controller]);

  // Typing the document has not taken yet (the title editor waits for a pause, on the map and in
  // the outline alike) goes in before a close or a flush saves.
  useEffect(
    () =>
      registerFlusher({
        unsafe: () => false,
        flush: async () => {
          controller.flushTitle();
          return true;
        },
      }),
    [controller],
  );

  // Composition on a selected topic (the title editor not yet open) opens the editor.
  useEffect(() => {
    const element = body.current;
    if (!element) return;
    const onCompositionStart = (event: CompositionEvent) => {
      if ((event.target as Element).classList?.contains('title-editor')) return;
      controller.compositionStart(controller.primary());
    };
    element.addEventListener('compositionstart', onCompositionStart);
    return () => element.removeEventListener('compositionstart', onCompositionStart);
  }, [controller]);

  controller.showSheet(props.sheet.id);
  void controller.revision.value;
  const view = controller.view.value;
  const focusRoot = controller.focusRootId;
  const rows = view === 'outline' ? controller.rows() : [];
  const crumbs = focusRoot ? breadcrumb(props.sheet, focusRoot) : [];

  return (
    <div class="editing-surface">
      <div class="editing-bar">
        <MenuBar controller={controller} />
        <div class="editing-views" role="group" aria-label="视图">
          <button type="button" aria-pressed={view === 'mindmap' ? 'true' : 'false'} onClick={() => view !== 'mindmap' && controller.run('view.toggleOutline')}>
            脑图
          </button>
          <button type="button" aria-pressed={view === 'outline' ? 'true' : 'false'} onClick={() => view !== 'outline' && controller.run('view.toggleOutline')}>
            大纲
          </button>
          <button type="button" onClick={() => controller.run('palette.open')}>
            命令
          </button>
        </div>
      </div>
      {crumbs.length > 0 && (
        <nav class="editing-breadcrumb" aria-label="聚焦路径">
          {crumbs.map((crumb, i) => (
            <button
              type="button"
              key={crumb.id}
              aria-current={i === crumbs.length - 1 ? 'location' : undefined}
              onClick={() => controller.setFocusRoot(i === 0 ? null : crumb.id)}
            >
              {crumb.title.trim() === '' ? '无标题' : crumb.title}
            </button>
          ))}
        </nav>
      )}
      <div class="editing-body" ref={body}>
        {view === 'mindmap' ? props.renderMindmap(controller) : <OutlineView controller={controller} rows={rows} />}
        <TitleEditor controller={controller} container={() => body.current} />
      </div>
      {props.session.historyFull && props.onResetHistory && <HistoryCapacityNotice controller={controller} reset={props.onResetHistory} />}
      <p class="editing-status" role="status" aria-live="polite">
        {controller.status.value ?? ''}
      </p>
      {controller.paletteOpen.value && <CommandPalette controller={controller} />}
      {controller.sheetOpen.value && <ShortcutSheet controller={controller} />}
    </div>
  );
}
