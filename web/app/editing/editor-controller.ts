// The editing state of one open document window: the view state of every sheet (selection, title
// editing, branch focus, collapsed topics), the title draft, the dialogs and the status line. It
// is the run context of the catalogue's commands: key presses, the palette and the menus all end
// in a catalogue entry's `run`, and clicks on the views arrive here as intents.

import { signal } from '@preact/signals';
import { readGroups, type Sheet } from '../../model/index';
import type { CanvasIntent } from '../../canvas/index';
import {
  COMPOSITION_IDLE,
  DEFAULT_PRESET,
  expandTopics,
  ViewStateStore,
  findCommand,
  isComposingEvent,
  itemExists,
  siblingRange,
  withItem,
  outlineRows,
  primaryTopic,
  remoteChangeEffect,
  repairViewState,
  resolveKeyCommand,
  stepComposition,
  structureCommandAllowed,
  titleUndoGroup,
  toggleCollapsed,
  toggleInSelection,
  withSelection,
  type BindingView,
  type CanvasActions,
  type ClipboardService,
  type CommandContext,
  type CommandRunContext,
  type CommandSpec,
  type CompositionState,
  type EditorDialog,
  type EditorSession,
  type ContextTarget,
  type FileAction,
  type KeyEventLike,
  type MapItem,
  type OutlineRow,
  type RemoteChange,
  type SheetViewState,
  type SidePanel,
} from '../../editing/index';

/** What the controller needs from the window around it. */
export interface ControllerDeps {
  /** The mind-map canvas while it is shown. */
  canvas(): CanvasActions | null;
  clipboard: ClipboardService;
  platform: string;
  preset: string;
  /** Puts keyboard focus back on the active view (or on the title editor while editing). */
  focusView(): void;
  /** Moves keyboard focus out of the editor, forwards or backwards. */
  focusOut(backwards: boolean): void;
  /** Where the view shows a topic or item, in window coordinates, for menus opened by key. */
  placeOf?(target: string | MapItem | null): { x: number; y: number } | null;
  /** Leaves the document for the library. */
  goHome(): void;
  /** The window's file actions: import, export with attachments; absent where the window has none. */
  fileAction?(action: FileAction): void;
  /** The view shown first. */
  initialView?: BindingView;
  /** Saves the document now and shows the save status; false where the window has no saving document. */
  saveNow(): boolean;
  /** Shows another sheet of the document. */
  openSheet?(sheetId: string): void;
  /** Whether keyboard focus is in the side panel or the find bar. */
  focusInPanel?(): boolean;
}

/** An open context menu: what it was opened on and where, in window coordinates. */
export interface OpenContextMenu {
  target: ContextTarget;
  x: number;
  y: number;
}

/** The in-place editor of a relation's label or a group's title: what it edits and the text so far. */
export interface ItemEditing {
  item: MapItem;
  draft: string;
}

/** What the find bar marks on the map and in the outline. */
export interface FoundTopics {
  ids: readonly string[];
  set: ReadonlySet<string>;
  current: string | null;
}

/** How long typing must pause before the map shows the new title. */
export const TITLE_PAUSE_MS = 250;

/** The editor of one window; see the file comment. */
export class EditorController implements CommandRunContext {
  readonly view = signal<BindingView>('mindmap');
  readonly draft = signal('');
  readonly status = signal<string | null>(null);
  readonly paletteOpen = signal(false);
  readonly sheetOpen = signal(false);
  /** The thinking-method dialog shown: the browser, the harvest prompt, or none. */
  readonly methodDialog = signal<'methods' | 'harvest' | null>(null);
  /** Whether the "移动到…" picker is open. */
  readonly moveOpen = signal(false);
  /** The context menu shown, or null. */
  readonly contextMenu = signal<OpenContextMenu | null>(null);
  /** The relation label or group title being edited in place, or null. */
  readonly itemEditing = signal<ItemEditing | null>(null);
  /** Whether the export dialog is shown. */
  readonly exportOpen = signal(false);
  /** The page the side panel shows, or null while it is hidden. */
  readonly panel = signal<SidePanel | null>(null);
  /** Bumped when a command asks for keyboard focus in the side panel. */
  readonly panelFocus = signal(0);
  /** The last focus request of the side panel that a field took. */
  private panelFocusTaken = 0;
  /** Whether the find bar is shown. */
  readonly findOpen = signal(false);
  /** Bumped when a command asks for keyboard focus in the find bar. */
  readonly findFocus = signal(0);
  /** The topics the find bar matched and the current one, or null while nothing is being found. */
  readonly found = signal<FoundTopics | null>(null);
  /** Whether the list of sheets is shown. */
  readonly sheetsOpen = signal(false);
  /** Whether keyboard focus is inside the editor's views. */
  readonly editorFocused = signal(false);
  /** Bumped after every document change, so that views redraw. */
  readonly revision = signal(0);
  /** The key-binding preset in use; the shortcut sheet can change it. */
  readonly presetName = signal<string>(DEFAULT_PRESET);
  /** Bumped after every view-state change; views that read `state` redraw with it. */
  private readonly viewRevision = signal(0);
  private readonly store = new ViewStateStore();
  private composition: CompositionState = COMPOSITION_IDLE;
  private titleTimer: ReturnType<typeof setTimeout> | undefined;
  /** Whether the draft holds typing the document has not taken yet; only then does it overwrite the title. */
  private titleTyped = false;
  /** The sheet as the last change left it. */
  private lastSheet: Sheet | null = null;
  /** Fields outside the title editor (the note) whose typing the document has not taken yet. */
  private readonly draftFlushers = new Set<() => void>();
  /** Views' ways of ending a drag they run (the outline's row drag). */
  private readonly gestureCancels = new Set<() => boolean>();

  constructor(
    readonly session: EditorSession,
    private readonly deps: ControllerDeps,
  ) {
    this.presetName.value = deps.preset;
    this.view.value = deps.initialView ?? 'mindmap';
    this.lastSheet = session.sheet;
    this.store.subscribe(() => (this.viewRevision.value += 1));
    session.kernel.subscribe(() => {
      this.revision.value += 1;
      if (session.changingItself) this.repairAfterChange();
      else this.takeRemoteChange();
    });
  }

  get preset(): string {
    return this.presetName.value;
  }
  get platform(): string {
    return this.deps.platform;
  }
  get sheet(): Sheet {
    return this.session.sheet;
  }
  get clipboard(): ClipboardService {
    return this.deps.clipboard;
  }
  get canvas(): CanvasActions | null {
    return this.deps.canvas();
  }

  /** The current sheet's view state. */
  get state(): SheetViewState {
    void this.viewRevision.value;
    return this.store.get(this.session.sheetId);
  }
  setState(next: SheetViewState): void {
    this.store.set(this.session.sheetId, next);
  }
  get editingNodeId(): string | null {
    return this.state.editingNodeId;
  }
  get focusRootId(): string | null {
    return this.state.focusRootId;
  }
  selection(): readonly string[] {
    return this.state.selection;
  }
  /** The topic commands act on: the last one selected. */
  primary(): string | null {
    return primaryTopic(this.state);
  }

  /** Whether a dialog or menu of the editor is open. */
  dialogOpen(): boolean {
    return (
      this.paletteOpen.value ||
      this.sheetOpen.value ||
      this.moveOpen.value ||
      this.contextMenu.value !== null ||
      this.methodDialog.value !== null ||
      this.exportOpen.value ||
      this.sheetsOpen.value
    );
  }

  context(): CommandContext {
    if (this.dialogOpen()) return 'modal';
    if (this.editingNodeId !== null || this.itemEditing.value !== null) return 'text';
    if (this.editorFocused.value && (this.primary() !== null || this.state.item !== null)) return 'node';
    return 'ui';
  }

  /**
   * How a document opens: its root selected and the map focused, so that keys work at once; a
   * document just created (`created`) opens with the root's title in the editor while it is still
   * the only, untitled topic.
   */
  opened(created: boolean): void {
    const sheet = this.sheet;
    if (this.state.selection.length === 0 && this.state.item === null) this.select([sheet.rootNodeId], false);
    const root = sheet.nodes.find((n) => n.id === sheet.rootNodeId);
    if (created && sheet.nodes.length === 1 && root && root.title.trim() === '') this.startEditing(root.id);
    else this.focusViewSoon();
  }

  /** Shows another sheet: title editing on the sheet left ends, and topics the shown sheet lost meanwhile are let go. */
  showSheet(sheetId: string): void {
    if (sheetId === this.session.sheetId) return;
    this.commitEditing();
    this.session.sheetId = sheetId;
    const kernel = this.session.kernel;
    const sheet = this.sheet;
    this.setState(repairViewState(this.state, (id) => kernel.getNode(sheet.id, id) !== undefined, null, sheet.rootNodeId));
  }

  select(ids: readonly string[], reveal = true): void {
    this.setState(withSelection(this.state, ids));
    if (reveal) this.reveal(ids[ids.length - 1]);
  }

  /** Once the map has drawn the change, scrolls the topic into view. */
  private reveal(id: string | undefined): void {
    const canvas = this.deps.canvas();
    if (id && canvas) requestAnimationFrame(() => canvas.revealTopic(id));
  }

  /** A Ctrl-click: the topic joins the selection, or leaves it. */
  toggleSelected(id: string): void {
    this.setState(toggleInSelection(this.state, id));
  }

  /** A Shift-click: the siblings from the anchor to the topic; a topic elsewhere joins the selection. */
  extendSelection(id: string): void {
    const anchor = this.state.anchor;
    const range = anchor !== null ? siblingRange(this.sheet, anchor, id) : null;
    if (range) this.setState({ ...this.state, selection: range });
    else if (!this.state.selection.includes(id)) this.toggleSelected(id);
  }

  selectItem(item: MapItem | null): void {
    this.setState(withItem(this.state, item));
  }

  /** Opens the in-place editor on a relation's label or a boundary's or summary's title. */
  startItemEditing(item: MapItem): void {
    const sheet = this.sheet;
    if (!itemExists(sheet, item)) return;
    this.commitEditing();
    this.selectItem(item);
    this.itemEditing.value = { item, draft: this.itemTitle(item) };
  }

  /** The text the in-place editor starts from. */
  private itemTitle(item: MapItem): string {
    const sheet = this.sheet;
    if (item.kind === 'relation') return sheet.relations?.find((r) => r.id === item.id)?.label ?? '';
    const groups = readGroups(sheet.extensions);
    const list: readonly { id: string; title?: string }[] = item.kind === 'boundary' ? groups.boundaries : groups.summaries;
    return list.find((g) => g.id === item.id)?.title ?? '';
  }

  /** Ends in-place editing of a label or group title; with `commit`, the text is applied as one undo step. */
  endItemEditing(commit: boolean): void {
    const editing = this.itemEditing.value;
    if (!editing) return;
    this.itemEditing.value = null;
    if (commit && itemExists(this.sheet, editing.item) && editing.draft !== this.itemTitle(editing.item)) {
      const { item, draft } = editing;
      const text = item.kind === 'relation' ? draft.trim() : draft;
      const result =
        item.kind === 'relation'
          ? this.session.setRelationLabel(item.id, text)
          : item.kind === 'boundary'
            ? this.session.updateBoundary(item.id, { title: text })
            : this.session.updateSummary(item.id, { title: text });
      this.say(result.ok ? null : result.message);
    }
    this.focusViewSoon();
  }

  toggleCollapse(id: string): void {
    this.setState(toggleCollapsed(this.state, this.sheet, id));
  }

  setFocusRoot(id: string | null): void {
    this.setState({ ...this.state, focusRootId: id });
  }

  /** What a click or gesture on the map asked for. */
  canvasIntent(intent: CanvasIntent): void {
    switch (intent.kind) {
      case 'select':
        // While a relation's source is armed, clicking the other topic finishes the link.
        if (this.session.armedSource !== null && intent.id !== this.session.armedSource) {
          this.select([intent.id], false);
          this.run('relation.link');
          return;
        }
        this.select([intent.id], false);
        return;
      case 'toggleSelected':
        this.toggleSelected(intent.id);
        return;
      case 'extendSelection':
        this.extendSelection(intent.id);
        return;
      case 'selectMany':
        this.setState(withSelection(this.state, intent.add ? [...this.state.selection.filter((id) => !intent.ids.includes(id)), ...intent.ids] : intent.ids));
        return;
      case 'clearSelection':
        this.setState(withSelection(this.state, []));
        return;
      case 'selectItem':
        this.selectItem(intent.item);
        return;
      case 'editItem':
        this.startItemEditing(intent.item);
        return;
      case 'toggleCollapse':
        this.toggleCollapse(intent.id);
        return;
      case 'edit':
        this.startEditing(intent.id);
        return;
      case 'openNote':
        this.select([intent.id], false);
        this.run('node.openNote');
        return;
      case 'contextMenu':
        this.openContextMenu(intent.target, intent.x, intent.y);
        return;
      case 'moveTopics':
        this.moveTopics(intent.ids, intent.parentId, intent.index);
        return;
      case 'setOffsets': {
        const result = this.session.setCanvasOffsets(intent.offsets);
        this.say(result.ok ? null : result.message);
        return;
      }
      case 'setCurve': {
        const result = this.session.setRelationCurve(intent.relationId, intent.curve);
        this.say(result.ok ? null : result.message);
        return;
      }
      case 'setGroupRange': {
        const { item, startNodeId, endNodeId } = intent;
        const result =
          item.kind === 'boundary' ? this.session.updateBoundary(item.id, { startNodeId, endNodeId }) : this.session.updateSummary(item.id, { startNodeId, endNodeId });
        this.say(result.ok ? null : result.message);
      }
    }
  }

  /** Moves topics under a parent at a child position: one undo step; a move into themselves does nothing. */
  moveTopics(ids: readonly string[], parentId: string, index: number): void {
    this.commitEditing();
    const result = this.session.moveBranches(ids, parentId, index);
    if (!result.ok) {
      this.say(result.message);
      return;
    }
    this.say(null);
    if (result.affectedNodeIds.length === 0) return;
    if (result.expandIds?.length) this.setState(expandTopics(this.state, result.expandIds));
    if (result.selectIds?.length) this.select(result.selectIds, false);
  }

  /**
   * Opens the context menu for what was pressed: a topic outside the selection is selected first;
   * a relation, boundary or summary is selected; the empty canvas keeps the selection.
   */
  openContextMenu(target: { kind: 'topic'; id: string } | { kind: 'item'; item: MapItem } | { kind: 'canvas' }, x: number, y: number): void {
    this.commitEditing();
    let menu: ContextTarget = 'canvas';
    if (target.kind === 'topic') {
      if (!this.state.selection.includes(target.id)) this.select([target.id], false);
      menu = this.state.selection.length > 1 ? 'topics' : 'topic';
    } else if (target.kind === 'item') {
      this.selectItem(target.item);
      menu = target.item.kind;
    }
    this.contextMenu.value = { target: menu, x, y };
  }

  /** Registers a view's way of ending a drag it runs; answers the function that unregisters it. */
  onCancelGesture(cancel: () => boolean): () => void {
    this.gestureCancels.add(cancel);
    return () => this.gestureCancels.delete(cancel);
  }

  /** Ends a running drag or marquee of either view with no change; answers whether one ran. */
  cancelGesture(): boolean {
    let ended = this.deps.canvas()?.cancelDrag() ?? false;
    for (const cancel of this.gestureCancels) ended = cancel() || ended;
    return ended;
  }

  /** Closes the context menu, focus back on the view. */
  closeContextMenu(): void {
    if (this.contextMenu.value === null) return;
    this.contextMenu.value = null;
    this.focusViewSoon();
  }

  say(message: string | null | undefined): void {
    this.status.value = message ?? null;
  }

  openDialog(dialog: EditorDialog): void {
    this.paletteOpen.value = dialog === 'palette';
    this.sheetOpen.value = dialog === 'shortcuts';
    this.moveOpen.value = dialog === 'move';
    this.methodDialog.value = dialog === 'methods' || dialog === 'harvest' ? dialog : null;
    this.exportOpen.value = dialog === 'export';
    this.sheetsOpen.value = dialog === 'sheets';
    // The find bar is no dialog: it stays open beside the map while the user moves between matches.
    if (dialog === 'find') {
      this.findOpen.value = true;
      this.findFocus.value += 1;
    }
    if (dialog === 'contextMenu') this.contextMenu.value = this.keyboardContextMenu();
    else this.contextMenu.value = null;
  }

  /** The Menu key's context menu: for the selected item or topics, placed where the view shows them. */
  private keyboardContextMenu(): OpenContextMenu {
    const state = this.state;
    const target: ContextTarget = state.item ? state.item.kind : state.selection.length > 1 ? 'topics' : state.selection.length === 1 ? 'topic' : 'canvas';
    const at = this.deps.placeOf?.(state.item ?? primaryTopic(state));
    return { target, x: at?.x ?? 0, y: at?.y ?? 0 };
  }

  openPanel(panel: SidePanel): void {
    this.panel.value = panel;
    this.panelFocus.value += 1;
  }

  /** Whether a request for focus in the side panel waits; a field that takes it answers true once. */
  takePanelFocus(): boolean {
    if (this.panelFocus.value === this.panelFocusTaken) return false;
    this.panelFocusTaken = this.panelFocus.value;
    return true;
  }

  togglePanel(): void {
    this.panel.value = this.panel.value === null ? 'properties' : null;
    if (this.panel.value === null) this.focusViewSoon();
  }

  /** Hides the side panel, focus back on the view. */
  closePanel(): void {
    this.panel.value = null;
    this.focusViewSoon();
  }

  openSheet(sheetId: string): void {
    this.deps.openSheet?.(sheetId);
  }

  switchView(): void {
    this.view.value = this.view.value === 'mindmap' ? 'outline' : 'mindmap';
    queueMicrotask(() => this.deps.focusView());
  }

  fileAction(action: FileAction): void {
    this.deps.fileAction?.(action);
  }

  focusView(): void {
    this.deps.focusView();
  }

  goHome(): void {
    this.flushTitle();
    this.deps.goHome();
  }
  focusOut(backwards: boolean): void {
    this.deps.focusOut(backwards);
  }

  saveNow(): boolean {
    return this.deps.saveNow();
  }

  rows(): OutlineRow[] {
    const state = this.state;
    return outlineRows(this.sheet, state.focusRootId, state.collapsed);
  }

  /** Puts focus back on the view once the DOM has caught up with the change. */
  focusViewSoon(): void {
    requestAnimationFrame(() => {
      // A panel a command just opened keeps the focus it took.
      if (this.editingNodeId === null && this.itemEditing.value === null && !this.dialogOpen() && !this.deps.focusInPanel?.()) this.deps.focusView();
    });
  }

  // ── Title editing ─────────────────────────────────────────────────────────────────────────

  startEditing(nodeId: string, replaceWith?: string): void {
    const node = this.session.kernel.getNode(this.session.sheetId, nodeId);
    if (!node) return;
    const editing = this.editingNodeId;
    if (editing && editing !== nodeId) this.commitEditing();
    this.session.beginFieldUndoGroup(titleUndoGroup(nodeId));
    this.setState({ ...withSelection(this.state, [nodeId]), editingNodeId: nodeId });
    this.reveal(nodeId);
    this.draft.value = node.title;
    this.titleTyped = false;
    if (replaceWith !== undefined) this.input(replaceWith);
  }

  /**
   * Text typed into the title editor. The editor shows it at once; the document takes it when
   * typing pauses and at the latest when editing ends, so that a keystroke never waits for the
   * map to be laid out again. All of it is one undo step.
   */
  input(text: string): void {
    const nodeId = this.editingNodeId;
    if (!nodeId) return;
    this.draft.value = text;
    this.titleTyped = true;
    this.session.noteTyped(nodeId);
    if (this.composition.phase === 'composing') return;
    clearTimeout(this.titleTimer);
    this.titleTimer = setTimeout(() => this.flushTitle(), TITLE_PAUSE_MS);
  }

  /** Registers a field whose typing goes into the document before any command, close or flush; answers the function that unregisters it. */
  onFlush(flush: () => void): () => void {
    this.draftFlushers.add(flush);
    return () => this.draftFlushers.delete(flush);
  }

  /**
   * Applies the typed title (and the typing of other fields, as a note) to the document now. A
   * draft nobody typed into since is left alone, so that a title another window changed meanwhile
   * is not put back.
   */
  flushTitle(): void {
    for (const flush of this.draftFlushers) flush();
    clearTimeout(this.titleTimer);
    const nodeId = this.editingNodeId;
    if (!nodeId || !this.titleTyped) return;
    const node = this.session.kernel.getNode(this.session.sheetId, nodeId);
    if (!node) return;
    this.titleTyped = false;
    if (node.title === this.draft.value) return;
    const result = this.session.setTitle(nodeId, this.draft.value);
    if (!result.ok) this.say(result.message);
  }

  stopEditing(): string | null {
    const nodeId = this.editingNodeId;
    if (!nodeId) return null;
    this.flushTitle();
    this.session.endFieldUndoGroup(titleUndoGroup(nodeId));
    this.setState({ ...this.state, editingNodeId: null });
    this.composition = COMPOSITION_IDLE;
    return nodeId;
  }

  commitEditing(): void {
    const nodeId = this.stopEditing();
    if (nodeId) this.session.settleCreated(nodeId);
  }

  /** Whether an input-method composition is running. */
  get composing(): boolean {
    return this.composition.phase === 'composing';
  }

  compositionStart(nodeId: string | null): void {
    const editing = this.editingNodeId;
    const target = nodeId ?? editing ?? this.primary();
    if (!target) return;
    const step = stepComposition(this.composition, { type: 'compositionstart', view: this.view.value, nodeId: target }, editing !== null);
    this.composition = step.state;
    if (step.startEditing) this.startEditing(target, '');
  }
  compositionUpdate(text: string): void {
    this.composition = stepComposition(this.composition, { type: 'compositionupdate', text }, true).state;
  }
  compositionEnd(text: string): void {
    const step = stepComposition(this.composition, { type: 'compositionend', text }, true);
    this.composition = step.state;
    if (step.commitText !== undefined) this.input(this.draft.value);
  }

  // ── Commands ──────────────────────────────────────────────────────────────────────────────

  /**
   * Resolves and runs the command for a key press; answers whether the press was taken. In a
   * field of the panels (`inField`) the field keeps its keys: only the shortcuts the web view
   * would otherwise take for itself (palette, find, save, zoom) still reach the editor.
   */
  handleKey(event: KeyEventLike, inField = false): boolean {
    if (isComposingEvent(event) || this.composition.phase === 'composing') return false;
    const command = resolveKeyCommand(event, inField ? 'ui' : this.context(), this.view.value, this.preset, this.deps.platform, this.state.item?.kind ?? null);
    if (!command || (inField && command.browserInterceptRequired !== true)) return false;
    if (!structureCommandAllowed(this.composition, event)) return false;
    return this.runCommand(command) || command.browserInterceptRequired === true;
  }

  /** Typing a character on a selected topic starts editing its title with that character. */
  typeToEdit(character: string): boolean {
    const id = this.primary();
    if (this.context() !== 'node' || !id) return false;
    this.startEditing(id, character);
    return true;
  }

  /** Runs a catalogue command by id (from the palette, a menu or a button); false when it does not apply. */
  run(commandId: string): boolean {
    const command = findCommand(commandId);
    return command !== undefined && this.runCommand(command);
  }

  private runCommand(command: CommandSpec): boolean {
    // Whatever runs next sees the title as typed so far.
    this.flushTitle();
    return command.run(this);
  }

  /**
   * A change from another window or a collaborator. Selection and branch focus are kept valid as
   * after any change (the same fallbacks as the remote rules); the title being edited keeps its
   * draft; and the rules' notices are shown: the edited topic changed by someone else, the selected
   * topic removed, or the edited topic removed with its typing kept as a draft.
   */
  private takeRemoteChange(): void {
    const before = this.lastSheet;
    const state = this.state;
    this.repairAfterChange();
    if (!before || before.id !== this.session.sheetId) return;
    const kernel = this.session.kernel;
    const present = (id: string) => kernel.getNode(before.id, id) !== undefined;
    const removed = before.nodes.filter((node) => !present(node.id)).map((node) => node.id);
    const editing = state.editingNodeId;
    let change: RemoteChange | null = null;
    if (removed.length > 0) change = { kind: 'removed', nodeIds: removed };
    else if (editing !== null && before.nodes.find((node) => node.id === editing)?.title !== kernel.getNode(before.id, editing)?.title) {
      change = { kind: 'updated', nodeIds: [editing] };
    }
    if (!change) return;
    const effect = remoteChangeEffect(
      { sheet: before, selectedNodeId: primaryTopic(state), editingNodeId: editing, unsubmittedTitle: this.draft.value, focusRootId: state.focusRootId },
      change,
    );
    if (effect.draft && this.titleTyped && effect.draft.text !== '') {
      this.titleTyped = false;
      this.say(`${effect.draft.message}：${effect.draft.text}`);
    } else if (effect.statusMessage) {
      this.say(effect.statusMessage);
    }
  }

  /** After any change (also undo, redo and changes from elsewhere) keep selection and focus valid. */
  private repairAfterChange(): void {
    const kernel = this.session.kernel;
    const sheetId = this.session.sheetId;
    const before = this.lastSheet;
    const sheet = this.sheet;
    this.lastSheet = sheet;
    const state = this.state;
    let next = repairViewState(state, (id) => kernel.getNode(sheetId, id) !== undefined, before && before.id === sheetId ? before : null, sheet.rootNodeId);
    // A relation or group removed (by undo or another window) is let go.
    if (next.item !== null && !itemExists(sheet, next.item)) next = withItem(next, null);
    const editingItem = this.itemEditing.value;
    if (editingItem && !itemExists(sheet, editingItem.item)) this.itemEditing.value = null;
    if (next === state) return;
    if (state.editingNodeId !== null && next.editingNodeId === null) this.session.endFieldUndoGroup(titleUndoGroup(state.editingNodeId));
    this.setState(next);
  }
}
