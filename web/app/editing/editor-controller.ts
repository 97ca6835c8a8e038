// The editing state of one open document window and the commands of the catalogue acting on it:
// selection, title editing, branch focus, the outline cursor, clipboard and history. Both views
// read this state; key presses, the palette and the menus all end in `run`.

import { signal } from '@preact/signals';
import type { Sheet } from '../../model/index';
import {
  COMPOSITION_IDLE,
  ClipboardService,
  DEFAULT_PRESET,
  applyEscape,
  catalogueForPreset,
  escapeAction,
  fallbackSelection,
  findCommand,
  focusRootAfterRemoval,
  formatBinding,
  isComposingEvent,
  outlineRows,
  requestFocusRoot,
  resolveKeyCommand,
  stepComposition,
  structureCommandAllowed,
  subtreeIds,
  unfocusOneLevel,
  type CommandContext,
  type CompositionState,
  type EditResult,
  type EditorSession,
  type KeyEventLike,
  type OutlineRow,
} from '../../editing/index';

/** The views of a sheet: the mind map or the outline. */
export type EditorViewName = 'mindmap' | 'outline';

/** How the controller reads and changes the view's selection and collapsed topics. */
export interface ViewStateAccess {
  collapsed(): ReadonlySet<string>;
  selection(): readonly string[];
  setSelection(ids: readonly string[]): void;
  setCollapsed(next: ReadonlySet<string>): void;
}

/** What the controller asks of the mind-map canvas. */
export interface CanvasAccess {
  navigate(direction: 'Up' | 'Down' | 'Left' | 'Right'): boolean;
  zoomIn(): void;
  zoomOut(): void;
  fit(): void;
  reveal(id: string): void;
}

/** What the controller is given: view state, canvas, clipboard, platform, key preset and focus moves. */
export interface ControllerDeps {
  view: ViewStateAccess;
  canvas(): CanvasAccess | null;
  clipboard: ClipboardService;
  platform: string;
  preset: string;
  /** Puts keyboard focus back on the active view (or on the title editor while editing). */
  focusView(): void;
  /** Moves keyboard focus out of the editor, forwards or backwards. */
  focusOut(backwards: boolean): void;
}

const NOT_IN_THIS_BUILD = '此版本尚未提供：';
/** How long typing must pause before the map shows the new title. */
export const TITLE_PAUSE_MS = 250;

/** Runs the editor's commands and keys against the session, the view state and the canvas. */
export class EditorController {
  readonly view = signal<EditorViewName>('mindmap');
  readonly editingNodeId = signal<string | null>(null);
  readonly draft = signal('');
  readonly focusRootId = signal<string | null>(null);
  readonly status = signal<string | null>(null);
  readonly paletteOpen = signal(false);
  readonly sheetOpen = signal(false);
  /** Whether keyboard focus is inside the editor's views. */
  readonly editorFocused = signal(false);
  /** Bumped after every document change, so that views redraw. */
  readonly revision = signal(0);
  private composition: CompositionState = COMPOSITION_IDLE;
  private titleTimer: ReturnType<typeof setTimeout> | undefined;
  /** The sheet as the last change left it. */
  private lastSheet: Sheet | null = null;
  private anchor: string | null = null;

  constructor(
    readonly session: EditorSession,
    private readonly deps: ControllerDeps,
  ) {
    this.presetName.value = deps.preset;
    this.lastSheet = session.sheet;
    session.kernel.subscribe(() => {
      this.revision.value += 1;
      this.repairAfterChange();
    });
  }

  /** The key-binding preset in use; the shortcut sheet can change it. */
  readonly presetName = signal<string>(DEFAULT_PRESET);

  get preset(): string {
    return this.presetName.value;
  }
  get platform(): string {
    return this.deps.platform;
  }
  get sheet(): Sheet {
    return this.session.sheet;
  }
  selection(): readonly string[] {
    return this.deps.view.selection();
  }
  /** The topic commands act on: the last one selected. */
  primary(): string | null {
    const ids = this.selection();
    return ids[ids.length - 1] ?? null;
  }

  context(): CommandContext {
    if (this.paletteOpen.value || this.sheetOpen.value) return 'modal';
    if (this.editingNodeId.value !== null) return 'text';
    if (this.editorFocused.value && this.primary() !== null) return 'node';
    return 'ui';
  }

  select(ids: readonly string[], reveal = true): void {
    this.deps.view.setSelection(ids);
    this.anchor = ids[0] ?? null;
    const last = ids[ids.length - 1];
    if (reveal && last) this.deps.canvas()?.reveal(last);
  }

  say(message: string | null | undefined): void {
    this.status.value = message ?? null;
  }

  rows(): OutlineRow[] {
    return outlineRows(this.sheet, this.focusRootId.value, this.deps.view.collapsed());
  }

  /** Puts focus back on the view once the DOM has caught up with the change. */
  focusViewSoon(): void {
    requestAnimationFrame(() => {
      if (this.editingNodeId.value === null && !this.paletteOpen.value && !this.sheetOpen.value) this.deps.focusView();
    });
  }

  // ── Title editing ─────────────────────────────────────────────────────────────────────────

  startEditing(nodeId: string, replaceWith?: string): void {
    const node = this.session.kernel.getNode(this.session.sheetId, nodeId);
    if (!node) return;
    if (this.editingNodeId.value && this.editingNodeId.value !== nodeId) this.commitEditing();
    this.select([nodeId]);
    this.session.beginFieldUndoGroup(`title:${nodeId}`);
    this.editingNodeId.value = nodeId;
    this.draft.value = node.title;
    if (replaceWith !== undefined) this.input(replaceWith);
  }

  /**
   * Text typed into the title editor. The editor shows it at once; the document takes it when
   * typing pauses and at the latest when editing ends, so that a keystroke never waits for the
   * map to be laid out again. All of it is one undo step.
   */
  input(text: string): void {
    const nodeId = this.editingNodeId.value;
    if (!nodeId) return;
    this.draft.value = text;
    this.session.noteTyped(nodeId);
    if (this.composition.phase === 'composing') return;
    clearTimeout(this.titleTimer);
    this.titleTimer = setTimeout(() => this.flushTitle(), TITLE_PAUSE_MS);
  }

  /** Applies the typed title to the document now. */
  flushTitle(): void {
    clearTimeout(this.titleTimer);
    const nodeId = this.editingNodeId.value;
    if (!nodeId) return;
    const node = this.session.kernel.getNode(this.session.sheetId, nodeId);
    if (!node || node.title === this.draft.value) return;
    const result = this.session.setTitle(nodeId, this.draft.value);
    if (!result.ok) this.say(result.message);
  }

  commitEditing(): void {
    const nodeId = this.editingNodeId.value;
    if (!nodeId) return;
    this.flushTitle();
    this.session.endFieldUndoGroup(`title:${nodeId}`);
    this.session.settleCreated(nodeId);
    this.editingNodeId.value = null;
    this.composition = COMPOSITION_IDLE;
  }

  compositionStart(nodeId: string | null): void {
    const target = nodeId ?? this.editingNodeId.value ?? this.primary();
    if (!target) return;
    const step = stepComposition(this.composition, { type: 'compositionstart', view: this.view.value, nodeId: target }, this.editingNodeId.value !== null);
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

  // ── Keys ──────────────────────────────────────────────────────────────────────────────────

  /** Resolves and runs the command for a key press; answers whether the press was taken. */
  handleKey(event: KeyEventLike): boolean {
    if (isComposingEvent(event) || this.composition.phase === 'composing') return false;
    const context = this.context();
    const command = resolveKeyCommand(event, context, this.view.value, this.preset, this.deps.platform);
    if (!command) return false;
    if (!structureCommandAllowed(this.composition, event)) return false;
    const ran = this.run(command.id);
    return ran || command.browserInterceptRequired === true;
  }

  /** Typing a character on a selected topic starts editing its title with that character. */
  typeToEdit(character: string): boolean {
    const id = this.primary();
    if (this.context() !== 'node' || !id) return false;
    this.startEditing(id, character);
    return true;
  }

  // ── Commands ──────────────────────────────────────────────────────────────────────────────

  private show(result: EditResult, selectEdited = false): boolean {
    if (!result.ok) {
      this.say(result.message);
      return true;
    }
    if (result.expandIds?.length) {
      const collapsed = new Set(this.deps.view.collapsed());
      let changed = false;
      for (const id of result.expandIds) changed = collapsed.delete(id) || changed;
      if (changed) this.deps.view.setCollapsed(collapsed);
    }
    this.say(result.message ?? null);
    if (result.focusNodeId) {
      if (selectEdited) this.startEditing(result.focusNodeId);
      else this.select([result.focusNodeId]);
    }
    return true;
  }

  private childKey(): string | undefined {
    const spec = catalogueForPreset(this.preset).find((c) => c.id === 'node.createChild');
    const first = spec?.bindings[0];
    return first ? formatBinding(first, this.deps.platform) : undefined;
  }

  /** Runs a catalogue command in the current state; false when it does not apply. */
  run(commandId: string): boolean {
    // Whatever runs next sees the title as typed so far.
    this.flushTitle();
    const id = this.primary();
    const editing = this.editingNodeId.value;
    const session = this.session;
    switch (commandId) {
      case 'palette.open':
        this.commitEditing();
        this.sheetOpen.value = false;
        this.paletteOpen.value = true;
        return true;
      case 'help.shortcuts':
        this.commitEditing();
        this.paletteOpen.value = false;
        this.sheetOpen.value = true;
        return true;
      case 'node.createSibling':
        if (!id) return false;
        this.commitEditing();
        return this.show(session.createSibling(id, '', this.focusRootId.value), true);
      case 'outline.commitAndCreateSibling': {
        if (!editing) return false;
        this.commitEditing();
        const result = session.createSibling(editing, '', this.focusRootId.value);
        if (!result.ok) {
          this.select([editing]);
          return this.show(result);
        }
        return this.show(result, true);
      }
      case 'mindmap.commitTitle':
      case 'text.cancelOrCommit':
        if (!editing) return false;
        if (commandId === 'text.cancelOrCommit') return this.escape();
        this.commitEditing();
        this.deps.focusView();
        return true;
      case 'node.createChild': {
        const parent = editing ?? id;
        if (!parent) return false;
        this.commitEditing();
        return this.show(session.createChild(parent, ''), true);
      }
      case 'node.indent':
      case 'node.outdent':
      case 'node.moveUp':
      case 'node.moveDown': {
        const target = editing ?? id;
        if (!target) return false;
        const result =
          commandId === 'node.indent'
            ? session.indent(target)
            : commandId === 'node.outdent'
              ? session.outdent(target, this.focusRootId.value)
              : commandId === 'node.moveUp'
                ? session.moveUp(target)
                : session.moveDown(target);
        // The move closed the title's undo group; typing on opens a new one.
        if (editing) this.session.beginFieldUndoGroup(`title:${editing}`);
        if (!result.ok) return this.show(result);
        if (result.expandIds?.length) this.show({ ...result, focusNodeId: undefined });
        if (!editing) this.select([target]);
        return true;
      }
      case 'node.duplicate':
        if (!id) return false;
        return this.show(session.duplicate(id));
      case 'node.editTitle':
        if (!id) return false;
        this.startEditing(id);
        return true;
      case 'node.exitNavigation':
        if (session.disarmLink()) {
          this.say(null);
          return true;
        }
        this.deps.focusOut(false);
        return true;
      case 'relation.link':
        if (!id) return false;
        return this.show(session.link(id, this.selection().slice(0, -1)));
      case 'history.undo':
      case 'history.redo': {
        this.commitEditing();
        const result = commandId === 'history.undo' ? session.undo() : session.redo();
        if (!result.ok) return this.show(result);
        this.say(null);
        return true;
      }
      case 'node.delete': {
        const ids = this.selection();
        if (ids.length === 0) return false;
        return this.show(session.deleteNodes(ids));
      }
      case 'node.toggleCollapse':
        if (!id) return false;
        this.toggleCollapse(id);
        return true;
      case 'outline.collapseOrParent':
        return id !== null && this.collapseOrParent(id);
      case 'outline.expandOrChild':
        return id !== null && this.expandOrChild(id);
      case 'outline.focusPrevious':
      case 'outline.focusNext':
      case 'outline.focusFirst':
      case 'outline.focusLast':
      case 'selection.extendUp':
      case 'selection.extendDown':
        return this.moveCursor(commandId);
      case 'mindmap.navigateUp':
      case 'mindmap.navigateDown':
      case 'mindmap.navigateLeft':
      case 'mindmap.navigateRight':
        return this.deps.canvas()?.navigate(commandId.slice('mindmap.navigate'.length) as 'Up') ?? false;
      case 'view.focusBranch': {
        const next = requestFocusRoot(this.sheet, this.focusRootId.value, id);
        this.focusRootId.value = next;
        return true;
      }
      case 'view.unfocusBranch':
        this.focusRootId.value = unfocusOneLevel(this.sheet, this.focusRootId.value);
        return true;
      case 'view.toggleOutline':
        this.commitEditing();
        this.view.value = this.view.value === 'mindmap' ? 'outline' : 'mindmap';
        queueMicrotask(() => this.deps.focusView());
        return true;
      case 'clipboard.copy':
        void this.deps.clipboard.copy(session, this.selection()).then((r) => this.say(r.message));
        return true;
      case 'clipboard.cut':
        void this.deps.clipboard.cut(session, this.selection()).then((r) => {
          this.say(r.message);
          if (r.ok && r.selectIds?.length) this.select(r.selectIds);
        });
        return true;
      case 'clipboard.paste':
      case 'clipboard.pasteRecovery': {
        if (!id) return false;
        const clipboard = this.deps.clipboard;
        const pasting = commandId === 'clipboard.paste' ? clipboard.paste(session, id) : clipboard.pasteRecovery(session, id);
        void pasting.then((r) => {
          this.say(r.message);
          if (r.ok && r.selectIds?.length) {
            const collapsed = new Set(this.deps.view.collapsed());
            if (collapsed.delete(id)) this.deps.view.setCollapsed(collapsed);
            this.select(r.selectIds);
          }
        });
        return true;
      }
      case 'canvas.zoomIn':
        this.deps.canvas()?.zoomIn();
        return true;
      case 'canvas.zoomOut':
        this.deps.canvas()?.zoomOut();
        return true;
      case 'canvas.fit':
        this.deps.canvas()?.fit();
        return true;
      case 'focus.moveOut':
      case 'focus.moveOutBackward':
        this.commitEditing();
        this.deps.focusOut(commandId === 'focus.moveOutBackward');
        return true;
      default: {
        const spec = findCommand(commandId);
        if (!spec) return false;
        this.say(NOT_IN_THIS_BUILD + spec.title);
        return true;
      }
    }
  }

  /** Esc while editing: takes back a just-created untouched topic when that is safe. */
  private escape(): boolean {
    const action = escapeAction({
      mode: 'text',
      editingNodeId: this.editingNodeId.value,
      createSessions: this.session.createSessions,
    });
    const nodeId = this.editingNodeId.value;
    if (action.kind === 'cancelLocalCreate' && nodeId) {
      this.flushTitle();
      this.session.endFieldUndoGroup(`title:${nodeId}`);
      this.editingNodeId.value = null;
      const outcome = applyEscape(this.session, action, nodeId, this.session.createSessions);
      this.session.replaceCreateSessions(outcome.sessions);
      if (outcome.outcome === 'refused') {
        this.say(outcome.message);
        this.session.settleCreated(nodeId);
      } else if (outcome.selectNodeId) this.select([outcome.selectNodeId]);
    } else {
      this.commitEditing();
    }
    this.deps.focusView();
    return true;
  }

  toggleCollapse(id: string): void {
    const collapsed = new Set(this.deps.view.collapsed());
    if (collapsed.has(id)) collapsed.delete(id);
    else {
      const node = this.session.kernel.getNode(this.session.sheetId, id);
      if (!node || node.children.length === 0) return;
      collapsed.add(id);
      // A selection hidden by the collapse gives way to the collapsed topic.
      const hidden = subtreeIds(this.sheet, node.children);
      const kept = this.selection().filter((s) => !hidden.has(s));
      if (kept.length < this.selection().length) this.select(kept.includes(id) ? kept : [...kept, id], false);
    }
    this.deps.view.setCollapsed(collapsed);
  }

  private collapseOrParent(id: string): boolean {
    const node = this.session.kernel.getNode(this.session.sheetId, id);
    if (!node) return false;
    if (node.children.length > 0 && !this.deps.view.collapsed().has(id)) {
      this.toggleCollapse(id);
      return true;
    }
    const row = this.rows().find((r) => r.id === id);
    if (row && row.depth > 0 && row.parentId) this.select([row.parentId]);
    return true;
  }

  private expandOrChild(id: string): boolean {
    const node = this.session.kernel.getNode(this.session.sheetId, id);
    if (!node || node.children.length === 0) return true;
    if (this.deps.view.collapsed().has(id)) this.toggleCollapse(id);
    else this.select([node.children[0]!]);
    return true;
  }

  private moveCursor(commandId: string): boolean {
    const rows = this.rows();
    if (rows.length === 0) return false;
    const id = this.primary();
    const at = id === null ? -1 : rows.findIndex((r) => r.id === id);
    let next: number;
    switch (commandId) {
      case 'outline.focusFirst':
        next = 0;
        break;
      case 'outline.focusLast':
        next = rows.length - 1;
        break;
      case 'outline.focusPrevious':
      case 'selection.extendUp':
        next = at < 0 ? 0 : Math.max(0, at - 1);
        break;
      default:
        next = at < 0 ? 0 : Math.min(rows.length - 1, at + 1);
    }
    const target = rows[next]!.id;
    if (commandId.startsWith('selection.extend') && this.anchor) {
      const from = rows.findIndex((r) => r.id === this.anchor);
      if (from >= 0) {
        const [lo, hi] = from <= next ? [from, next] : [next, from];
        const ids = rows.slice(lo, hi + 1).map((r) => r.id);
        // The moving end is last, so that it is the primary topic.
        if (from > next) ids.reverse();
        const anchor = this.anchor;
        this.deps.view.setSelection(ids);
        this.anchor = anchor;
        return true;
      }
    }
    this.select([target]);
    return true;
  }

  /** After any change (also undo, redo and changes from elsewhere) keep selection and focus valid. */
  private repairAfterChange(): void {
    const kernel = this.session.kernel;
    const sheetId = this.session.sheetId;
    const before = this.lastSheet;
    this.lastSheet = this.sheet;
    const present = (id: string) => kernel.getNode(sheetId, id) !== undefined;
    const selection = this.selection();
    const focus = this.focusRootId.value;
    const editing = this.editingNodeId.value;
    const kept = selection.filter(present);
    const lost = kept.length !== selection.length || (focus !== null && !present(focus)) || (editing !== null && !present(editing));
    // What disappeared, measured against the sheet as it was: selection and focus fall back to
    // the nearest surviving sibling or ancestor, as for a remote removal.
    const removed = lost && before ? subtreeIds(before, before.nodes.map((n) => n.id).filter((id) => !present(id))) : new Set<string>();
    if (kept.length !== selection.length) {
      const primary = selection[selection.length - 1];
      const fallback = primary !== undefined && before && before.id === sheetId ? fallbackSelection(before, primary, removed) : this.sheet.rootNodeId;
      this.deps.view.setSelection(kept.length > 0 ? kept : [present(fallback) ? fallback : this.sheet.rootNodeId]);
    }
    if (focus !== null && !present(focus)) {
      const next = before && before.id === sheetId ? focusRootAfterRemoval(before, focus, removed) : null;
      this.focusRootId.value = next !== null && present(next) ? next : null;
    }
    if (editing !== null && !present(editing)) {
      this.session.endFieldUndoGroup(`title:${editing}`);
      this.editingNodeId.value = null;
    }
    const collapsed = this.deps.view.collapsed();
    if ([...collapsed].some((id) => !present(id))) {
      this.deps.view.setCollapsed(new Set([...collapsed].filter(present)));
    }
  }

  /** Where the selection goes when the given topics are removed; used by views that delete. */
  fallbackFor(nodeId: string, removed: ReadonlySet<string>): string {
    return fallbackSelection(this.sheet, nodeId, removed);
  }
}

