// The editing surface of a workspace: menus, the view switch, the branch-focus breadcrumb, the
// mind map or the outline, the one title editor, the palette, the shortcut sheet and the status
// line; and the key dispatcher that claims the editor's keys before the web view does.

import { useEffect, useMemo, useRef } from 'preact/hooks';
import type { ComponentChildren } from 'preact';
import type { Asset, Sheet } from '../../model/index';
import {
  ATTACHMENT_PICKER_TYPES,
  ClipboardService,
  ImagePaste,
  attachFiles,
  breadcrumb,
  readKeymapPreset,
  type CanvasActions,
  type EditorSession,
  type PickedFile,
  type PictureStorage,
  type BindingView,
  type FileAction,
} from '../../editing/index';
import { goHome } from '../app-address';
import { CommandPalette } from './command-palette';
import { ContextMenu } from './context-menu';
import { ItemTitleEditor } from './item-title-editor';
import { MoveToPicker } from './move-to-picker';
import { registerFlusher } from '../../persistence/index';
import { HistoryCapacityNotice, type HistoryResetRun } from './history-capacity-notice';
import { EditorController } from './editor-controller';
import { MenuBar } from './menu-bar';
import { OutlineView } from './outline-view';
import { ShortcutSheet } from './shortcut-sheet';
import { TitleEditor } from './title-editor';
import { platformName } from './platform-name';
import { localStorageOrUndefined } from './local-storage';
import { MethodBrowser } from './method-browser';
import { MethodHarvest } from './method-harvest';
import { ExportDialog } from './export-dialog';
import { SidePanel } from './side-panel';
import { pickedFile } from './picked-file';
import { FindBar } from './find-bar';
import { SheetList } from './sheet-list';
import { afterNextFrame } from '../workspace/after-next-frame';
import './editing.css';

/** What the workspace hands the editing surface. */
export interface EditingSurfaceProps {
  session: EditorSession;
  /** The sheet shown; the editor's view state follows it. */
  sheet: Sheet;
  canvas: () => CanvasActions | null;
  /** Where pasted pictures are kept; without it a paste takes only text. */
  pictures?: PictureStorage;
  /** Whether the document was created just now, so that its root opens with the title editor. */
  created?: boolean;
  /** A topic of the sheet to select once the editor is shown. */
  initialSelection?: string;
  /** The bytes of attachments for a package export, keyed by asset path; without it a package carries none. */
  assetBytes?: (assets: readonly Asset[]) => Promise<Map<string, Uint8Array>>;
  /** The mind-map canvas, drawing the controller's view state; mounted only while the map view is shown. */
  renderMindmap: (controller: EditorController) => ComponentChildren;
  /** The window's file actions, run by their catalogue commands. */
  onFileAction?: (action: FileAction) => void;
  /** The view shown first (an imported document opens in the outline). */
  initialView?: BindingView;
  /** Saves the document now and shows the save status (Mod+S, the menu's "保存", the palette). */
  onSaveNow?: () => void;
  /** Saves and clears the local undo and redo history once it is full; absent where nothing saves. */
  onResetHistory?: HistoryResetRun;
  /** Shows another sheet of the document (a new sheet, one chosen from the list). */
  onOpenSheet?: (sheetId: string) => void;
}

function browserClipboard() {
  const clipboard = navigator.clipboard;
  if (!clipboard) return undefined;
  return {
    writeText: (text: string) => clipboard.writeText(text),
    readText: () => clipboard.readText(),
    async readImages() {
      if (typeof clipboard.read !== 'function') return [];
      const images: PickedFile[] = [];
      for (const item of await clipboard.read()) {
        const type = item.types.find((t) => t.startsWith('image/'));
        if (type) images.push(pickedFile(await item.getType(type), type));
      }
      return images;
    },
  };
}

/** The images among pasted files (a paste event carries them without asking for clipboard access). */
function pastedImages(data: DataTransfer | null): PickedFile[] {
  return [...(data?.files ?? [])].filter((file) => file.type.startsWith('image/')).map((file) => pickedFile(file, file.type));
}

const TYPING_KEY = /^.$/u;

/** Why files dropped on a topic were not attached. */
const DROP_TYPES_REFUSED = '只能附加 PNG、JPEG、GIF、WebP 图片，PDF 或纯文本文件';

/** Whether a key press is typing into a field of the panels around the map, which keeps its keys. */
function inPanelField(target: EventTarget | null): boolean {
  const element = target instanceof Element ? target : null;
  return element?.closest('.side-panel, .find-bar, .workspace-tabs') != null && element.matches('input, textarea, select');
}

/** The editor of one document window around the map or the outline; see the file comment. */
export function EditingSurface(props: EditingSurfaceProps) {
  const latest = useRef(props);
  latest.current = props;
  const body = useRef<HTMLDivElement>(null);

  const controller = useMemo(() => {
    const imagePaste = new ImagePaste();
    const pastePictures = (session: EditorSession, nodeId: string, files: readonly PickedFile[]) => {
      const storage = latest.current.pictures!;
      return imagePaste.paste(session, nodeId, files, {
        ...storage,
        canEdit: () => !session.readOnly,
        status: (message) => made.say(message),
      });
    };
    const focusView = () => {
      const frame = body.current?.querySelector<HTMLElement>('[data-view]');
      if (frame && document.activeElement !== frame) frame.focus({ preventScroll: true });
    };
    const made = new EditorController(props.session, {
      canvas: () => latest.current.canvas(),
      clipboard: new ClipboardService({
        system: browserClipboard(),
        store: localStorageOrUndefined(),
        confirmOmittedRelations: async (count) => window.confirm(`有 ${count} 条关系指向复制范围之外，粘贴后不会保留。继续粘贴吗？`),
        showPasting: async (message) => {
          made.say(message);
          await afterNextFrame();
        },
        pastePictures: props.pictures ? pastePictures : undefined,
      }),
      platform: platformName(),
      preset: readKeymapPreset(localStorageOrUndefined()),
      focusView,
      placeOf: (target) => {
        const host = body.current;
        if (!host || target === null) return null;
        const selector =
          typeof target === 'string'
            ? `[data-view] [data-node-id="${CSS.escape(target)}"]`
            : `[data-view] [data-${target.kind}-id="${CSS.escape(target.id)}"]`;
        const box = host.querySelector(selector)?.getBoundingClientRect();
        return box ? { x: box.left + Math.min(box.width / 2, 24), y: box.bottom } : null;
      },
      goHome,
      fileAction: (action) => latest.current.onFileAction?.(action),
      openSheet: (sheetId) => latest.current.onOpenSheet?.(sheetId),
      focusInPanel: () => document.activeElement?.closest('.side-panel, .find-bar') != null,
      initialView: props.initialView ?? 'mindmap',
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
    return made;
  }, [props.session]);

  // Keys are claimed on the way down, before the canvas or the web view act on them.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      // The minimap's keys (Escape, 0, Home, arrows) and a curve handle's arrows are their own.
      if (!event.ctrlKey && !event.metaKey && (event.target as Element | null)?.closest?.('.map-minimap, .map-handle')) return;
      // Escape ends a running drag or marquee before it means anything else.
      if (event.key === 'Escape' && controller.cancelGesture()) {
        event.preventDefault();
        event.stopPropagation();
        return;
      }
      const inField = inPanelField(event.target);
      if (controller.handleKey(event, inField)) {
        event.preventDefault();
        event.stopPropagation();
        if (controller.editingNodeId === null && controller.itemEditing.value === null && !controller.dialogOpen()) {
          const active = document.activeElement;
          if (!active || active === document.body || body.current?.contains(active)) controller.focusViewSoon();
        }
        return;
      }
      if (!inField && !event.ctrlKey && !event.metaKey && !event.altKey && !event.isComposing && event.keyCode !== 229 && TYPING_KEY.test(event.key)) {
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

  // A document opens with its root selected and the map focused (a new one with the root's title open).
  useEffect(() => controller.opened(props.created === true), [controller]);
  // Selected once the map has drawn, so that the topic is also scrolled into view.
  useEffect(() => {
    const nodeId = props.initialSelection;
    if (nodeId === undefined) return;
    const frame = requestAnimationFrame(() => controller.select([nodeId]));
    return () => cancelAnimationFrame(frame);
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

  // An image pasted while a title is being typed goes onto that topic instead of into the text.
  useEffect(() => {
    const element = body.current;
    if (!element) return;
    const onPaste = (event: ClipboardEvent) => {
      const nodeId = controller.editingNodeId;
      const pictures = latest.current.pictures;
      const images = pastedImages(event.clipboardData);
      if (nodeId === null || !pictures || images.length === 0) return;
      event.preventDefault();
      void controller.clipboard.pastePictures(latest.current.session, nodeId, images).then((outcome) => controller.say(outcome.message));
    };
    element.addEventListener('paste', onPaste);
    return () => element.removeEventListener('paste', onPaste);
  }, [controller]);

  // Files dropped on a topic are attached to it (pictures are drawn on it); elsewhere a drop imports.
  useEffect(() => {
    const element = body.current;
    if (!element) return;
    const topicAt = (event: DragEvent) => (event.target as Element | null)?.closest?.('[data-view] [data-node-id]')?.getAttribute('data-node-id') ?? null;
    const carriesFiles = (event: DragEvent) => event.dataTransfer?.types.includes('Files') === true;
    const onDragOver = (event: DragEvent) => {
      if (!carriesFiles(event) || topicAt(event) === null || !latest.current.pictures) return;
      event.preventDefault();
      event.stopPropagation();
      if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
    };
    const onDrop = (event: DragEvent) => {
      const nodeId = topicAt(event);
      const storage = latest.current.pictures;
      if (!carriesFiles(event) || nodeId === null || !storage) return;
      event.preventDefault();
      event.stopPropagation();
      const files = [...(event.dataTransfer?.files ?? [])];
      if (files.some((file) => !ATTACHMENT_PICKER_TYPES.includes(file.type))) {
        controller.say(DROP_TYPES_REFUSED);
        return;
      }
      const session = latest.current.session;
      const picked = files.map((file) => pickedFile(file, file.type));
      void attachFiles(session, nodeId, picked, { ...storage, canEdit: () => !session.readOnly, status: (m) => controller.say(m) }).then((outcome) => controller.say(outcome.message));
    };
    element.addEventListener('dragover', onDragOver);
    element.addEventListener('drop', onDrop);
    return () => {
      element.removeEventListener('dragover', onDragOver);
      element.removeEventListener('drop', onDrop);
    };
  }, [controller]);

  const closeMethodDialog = () => {
    controller.methodDialog.value = null;
    controller.focusViewSoon();
  };
  const closeExportDialog = () => {
    controller.exportOpen.value = false;
    controller.focusViewSoon();
  };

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
      <div class="editing-main">
        <div class="editing-body" ref={body}>
          {view === 'mindmap' ? props.renderMindmap(controller) : <OutlineView controller={controller} rows={rows} />}
          <TitleEditor controller={controller} container={() => body.current} />
          <ItemTitleEditor controller={controller} container={() => body.current} />
        </div>
        <SidePanel controller={controller} pictures={props.pictures} />
        {controller.findOpen.value && <FindBar controller={controller} />}
      </div>
      {props.session.historyFull && props.onResetHistory && <HistoryCapacityNotice controller={controller} reset={props.onResetHistory} />}
      <p class="editing-status" role="status" aria-live="polite">
        {controller.status.value ?? ''}
      </p>
      {controller.paletteOpen.value && <CommandPalette controller={controller} />}
      {controller.sheetOpen.value && <ShortcutSheet controller={controller} />}
      {controller.methodDialog.value === 'methods' && <MethodBrowser onClose={closeMethodDialog} />}
      {controller.exportOpen.value && <ExportDialog controller={controller} assetBytes={props.assetBytes} onClose={closeExportDialog} />}
      {controller.methodDialog.value === 'harvest' && <MethodHarvest session={props.session} onClose={closeMethodDialog} onDone={(message) => controller.say(message)} />}
      {controller.moveOpen.value && <MoveToPicker controller={controller} />}
      {controller.sheetsOpen.value && <SheetList controller={controller} />}
      {controller.contextMenu.value && <ContextMenu controller={controller} menu={controller.contextMenu.value} />}
    </div>
  );
}
