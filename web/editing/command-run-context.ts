// What a catalogue command acts on when it runs. The editor controller of a window provides it;
// it is kept to plain operations so that the commands stay free of the DOM and of any view.

import type { ClipboardService } from './clipboard-service';
import type { EditorSession } from './editor-session';
import type { MapItem, SheetViewState } from './sheet-view-state';

/** What a command does; answers false when it does not apply in the current state. */
export type CommandRun = (context: CommandRunContext) => boolean;

/** A direction of spatial navigation on the map. */
export type MapDirection = 'up' | 'down' | 'left' | 'right';

/** The file actions of a document window: import a file, export the map with its attachments, print the map, open the settings. */
export type FileAction = 'import' | 'exportPackage' | 'print' | 'settings';

/** The dialogs of the editor that commands open; `find` is the find bar over the views. */
export type EditorDialog = 'palette' | 'shortcuts' | 'move' | 'contextMenu' | 'methods' | 'harvest' | 'export' | 'find' | 'sheets';

/** The pages of the side panel next to the views. */
export type SidePanel = 'note' | 'properties' | 'mapStyle';

/** What commands may ask of the mind-map canvas; it acts on the view, never on the document. */
export interface CanvasActions {
  zoomIn(): void;
  zoomOut(): void;
  /** Back to 100%. */
  zoomReset(): void;
  /** The whole map in view, never above 100%. */
  fit(): void;
  /** Scrolls the primary topic (or the root) to the middle without zooming. */
  centreOnSelection(): void;
  /**
   * The topic to select when moving from `fromId` in a direction: the nearest one that way, the
   * sheet root when `fromId` has no box, null when nothing lies that way.
   */
  neighbour(direction: MapDirection, fromId: string | null): string | null;
  /** Scrolls just enough to bring a topic into view. */
  revealTopic(id: string): void;
  /** Ends a running topic drag or marquee with no change; answers whether one was running. */
  cancelDrag(): boolean;
}

/** Everything a command acts on: the session, the current sheet's view state, the views and the shell. */
export interface CommandRunContext {
  /** The document's editor session; every edit goes through it so that undo counts it. */
  readonly session: EditorSession;
  /** This window's clipboard. */
  readonly clipboard: ClipboardService;
  /** The current sheet's view state. */
  readonly state: SheetViewState;
  /** The mind-map canvas, or null while the outline is shown. */
  readonly canvas: CanvasActions | null;
  /** Replaces the current sheet's view state. */
  setState(next: SheetViewState): void;
  /** Selects topics (the last one is the primary) and brings the primary into view. */
  select(ids: readonly string[]): void;
  /** Selects a relation, boundary or summary (topics are let go), or nothing with null. */
  selectItem(item: MapItem | null): void;
  /** Opens the in-place editor on a relation's label or a boundary's or summary's title. */
  startItemEditing(item: MapItem): void;
  /** Opens the title editor on a topic, ending any other title editing first. */
  startEditing(nodeId: string): void;
  /** Ends title editing, applying the typed title; a created topic is settled and Esc no longer removes it. */
  commitEditing(): void;
  /** Ends title editing, applying the typed title but leaving create sessions alone; answers the topic. */
  stopEditing(): string | null;
  /** Shows a message on the status line; null or undefined clears it. */
  say(message: string | null | undefined): void;
  openDialog(dialog: EditorDialog): void;
  /** Switches between the mind map and the outline. */
  switchView(): void;
  /** Starts a file action of the window (it reports its outcome itself). */
  fileAction(action: FileAction): void;
  /** Puts keyboard focus back on the shown view. */
  focusView(): void;
  /** Moves keyboard focus out of the editor, forwards or backwards. */
  focusOut(backwards: boolean): void;
  /** Leaves the document for the library. */
  goHome(): void;
  /** Saves the document now and shows the save status; false where this window cannot. */
  saveNow(): boolean;
  /** Shows the side panel on a page and puts keyboard focus on its first field. */
  openPanel(panel: SidePanel): void;
  /** Shows or hides the side panel. */
  togglePanel(): void;
  /** Shows another sheet of the document. */
  openSheet(sheetId: string): void;
}
