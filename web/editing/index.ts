// Public surface of the editing surface: the command catalogue with what each command does, keys,
// palette and menus, outline and selection rules, the per-sheet view state and its store, and the
// editor session with its clipboard and history.
//
// This folder owns editing logic only. It imports the document model and its own kernel
// interface (`EditingKernel`, which the app fills with the CRDT kernel), and never the app, the
// canvas, persistence, the host bridge or the DOM: commands reach the views through
// `CommandRunContext` and `CanvasActions`, which the app provides.

export type { BindingParse, BindingView, KeyBinding, KeyEventLike, Platform } from './key-binding';
export { binding, bindingSignature, formatBinding, isComposingEvent, matchesEvent, normaliseKey, parseBinding } from './key-binding';
export type { CommandAlternative, CommandContext, CommandRisk, CommandSpec } from './command-catalogue';
export {
  COMMAND_CATALOGUE,
  DEFAULT_PRESET,
  STANDARD_PRESET,
  STANDARD_PRESET_EXTRAS,
  catalogueForPreset,
  findCommand,
} from './command-catalogue';
export type { ShortcutEntry, ShortcutGroup, ShortcutViews } from './shortcut-sheet';
export { GROUP_LABELS, PALETTE_GROUP_ORDER, SHORTCUT_ENTRIES, defaultTabCommand, shortcutsFor } from './shortcut-sheet';
export type { PaletteGroup } from './palette-groups';
export { fallbackGroup, paletteGroups } from './palette-groups';
export type { BindingConflict } from './binding-conflicts';
export { findConflicts } from './binding-conflicts';
export type { Menu, MenuDefinition, MenuItem } from './menus';
export { MENU_DEFINITIONS, buildMenus, menuLabel } from './menus';
export type { CompositionEvent, CompositionState, CompositionStep } from './composition';
export { IDLE as COMPOSITION_IDLE, stepComposition, structureCommandAllowed } from './composition';
export type { KeymapPreference, KeyValueStore } from './keymap-preference';
export { KEYMAP_KEY, readKeymapPreset, writeKeymapPreset } from './keymap-preference';
export { resolveKeyCommand } from './resolve-key-command';
export type { CanvasActions, CommandRun, CommandRunContext, EditorDialog, FileAction, MapDirection, SidePanel } from './command-run-context';
export { NEW_SHEET_TITLE } from './panel-runs';
export { findInSheet, revealFound } from './find-in-sheet';

export type { SheetIndex } from './sheet-index';
export { indexSheet } from './sheet-index';
export type { BreadcrumbItem, OutlineRow } from './outline-rows';
export { breadcrumb, outlineRows, pathToNode, subtreeIds } from './outline-rows';
export { fallbackSelection, focusRootAfterRemoval, requestFocusRoot, siblingRange, unfocusOneLevel } from './selection-rules';
export type { MapItem, SheetViewState } from './sheet-view-state';
export { expandTopics, itemExists, primaryTopic, repairViewState, toggleCollapsed, toggleInSelection, withItem, withSelection } from './sheet-view-state';
export type { GroupRange } from './group-range';
export { NOT_SIBLINGS, ROOT_SUMMARY, groupHolds, groupRange, groupsHolding } from './group-range';
export type { RowDrop } from './outline-drop';
export { draggedRows, rowDropTarget } from './outline-drop';
export type { MoveTarget } from './move-targets';
export { moveTargets } from './move-targets';
export type { ContextSection, ContextTarget } from './context-menu';
export { contextMenu } from './context-menu';
export { ViewStateStore } from './view-state-store';
export type { CreateSession, CreateSessions, OutboundState } from './create-sessions';
export {
  NO_CREATE_SESSIONS,
  endCreateSession,
  markAllUnknown,
  markOutbound,
  markTyped,
  startCreateSession,
} from './create-sessions';
export type { EditorMode, EscapeAction, EscapeOutcome, EscapeRunner, EscapeState } from './escape-action';
export { applyEscape, escapeAction } from './escape-action';
export type { RemoteChange, RemoteChangeEffect, RemoteDraft, RemoteEditorState } from './remote-change';
export { remoteChangeEffect } from './remote-change';
export type { FocusPolicy } from './focus-policy';
export { focusPolicy } from './focus-policy';

export type { EditingKernel, KernelWriteResult } from './editing-kernel';
export type { ChangeKind, EditResult, EditSuccess, EditorSessionOptions, SessionEvent } from './editor-session';
export { AT_END, EditorSession, NOTHING_TO_REDO, NOTHING_TO_UNDO, UNDO_STEP_LIMIT, noteUndoGroup, titleUndoGroup } from './editor-session';
export { AUTO_TITLE_LENGTH, autoDocumentTitle } from './auto-title';
export type { BranchRecord, CopiedBranches, ParsedClipboard, TextTopic } from './clipboard-format';
export {
  CLIPBOARD_PREFIX,
  MAX_CLIPBOARD_CHARS,
  MAX_CLIPBOARD_DEPTH,
  MAX_CLIPBOARD_NODES,
  parseClipboardText,
  serialiseBranches,
  topBranches,
} from './clipboard-format';
export type { PastePlan, PastePlanResult } from './paste-plan';
export { planBranchPaste, planTextPaste } from './paste-plan';
export type { ClipboardOutcome, ClipboardServiceOptions, SystemClipboard } from './clipboard-service';
export { CLIPBOARD_RECOVERY_KEY, ClipboardService } from './clipboard-service';
export type { AttachOutcome, AttachmentDeps, PickedFile, PictureStorage } from './attachments';
export { ATTACHMENT_PICKER_TYPES, ImagePaste, MAX_ATTACHMENT_BYTES, assetFor, attachFiles, storedMimeType } from './attachments';
/** Thinking methods: records, limits and text cutting. */
export { MethodLimits, cutText } from './method-types';
export type { MethodBranch, MethodMoment, MethodSkeleton, OfficialMethod, PersonalMethod, ThinkingMethod } from './method-types';
/** The official methods and the browser's moments. */
export { METHOD_MOMENTS, METHOD_SCAFFOLD, OFFICIAL_METHODS } from './official-methods';
/** Finding methods and reducing one to a skeleton. */
export { methodSkeleton, searchOfficialMethods, searchPersonalMethods } from './method-search';
/** Documents from methods and methods from sheets. */
export { METHOD_EXTENSION, defaultMethodTitle, documentFromSkeleton, harvestPromise, harvestSkeleton } from './method-document';
export type { MethodDocument } from './method-document';
/** Personal methods kept on this device. */
export { PERSONAL_METHODS_KEY, listPersonalMethods, makePersonalMethod, removePersonalMethod, savePersonalMethod } from './personal-methods';
export type { PersonalMethodsOutcome } from './personal-methods';
