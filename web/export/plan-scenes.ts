// Planning the pictures of an export: one scene per sheet in scope within the edge, pixel and page
// budgets, each under a heading when several sheets are exported, and all of them stacked into one
// scene for the single-picture formats.

import type { Document } from '../model';
import { buildSheetScene, sceneTooLargeMessage, type ExportScene, type SceneMeasure } from '../layout';
import type { ExportFailure, ExportScope } from './scope-document';
import { EXPORT_CANCELLED } from './run-export';
import { moveScene } from './move-scene';
import { yieldToEventLoop } from '../model/index';

/** The budgets and inputs of scene planning. */
export interface PlanOptions {
  maxEdge?: number;
  maxPixels?: number;
  maxPages?: number;
  padding?: number;
  scope?: ExportScope;
  signal?: { readonly aborted: boolean };
  measure?: SceneMeasure;
}

/** The planned scenes, one per sheet in scope, or why none could be planned. */
export type PlanResult = { ok: true; scenes: ExportScene[] } | ExportFailure;
/** The one stacked scene of all sheets in scope, or why it could not be made. */
export type StackedPlanResult = { ok: true; scene: ExportScene } | ExportFailure;

const DEFAULTS = { maxEdge: 4096, maxPixels: 16_777_216, maxPages: 100, padding: 24 };
const HEADING_HEIGHT = 36;
const STACK_GAP = 24;

function failure(code: string, message: string): ExportFailure {
  return { ok: false, code, message };
}

/** Appends one by one: spreading a list of many thousands of primitives into `push` overflows the stack. */
function append<T>(target: T[], items: readonly T[] | undefined): void {
  for (const item of items ?? []) target.push(item);
}

const positiveSafe = (value: number) => Number.isSafeInteger(value) && value > 0;

function withHeading(scene: ExportScene, title: string, measure: SceneMeasure | undefined): ExportScene {
  const moved = moveScene(scene, 0, HEADING_HEIGHT);
  const titleWidth = measure ? Math.ceil(((measure(title, false).width - 28) * 16) / 14 + 48) : 48 + 16 * title.length;
  return {
    ...moved,
    width: Math.max(scene.width, titleWidth),
    height: scene.height + HEADING_HEIGHT,
    headings: [...(moved.headings ?? []), { title, x: 24, y: 24 }],
  };
}

/** The planning of the sheets one by one, pausing after each sheet but the last. */
function* planSheets(document: Document, options: PlanOptions): Generator<void, PlanResult, void> {
  if (options.signal?.aborted) return failure('cancelled', EXPORT_CANCELLED);
  const { maxEdge, maxPixels, maxPages, padding } = { ...DEFAULTS, ...options };
  if (!positiveSafe(maxEdge) || !positiveSafe(maxPixels) || !positiveSafe(maxPages) || !Number.isFinite(padding) || padding < 0) {
    return failure('invalid-budget', '导出尺寸、像素和页数预算必须为正整数，边距必须为非负有限数');
  }
  const scope = options.scope ?? { kind: 'document' };
  const sheets = scope.kind === 'document' ? document.sheets : document.sheets.filter((sheet) => sheet.id === scope.sheetId).slice(0, 1);
  if (sheets.length === 0) return failure('sheet-not-found', '导出范围找不到图页');
  if (sheets.length > maxPages) return failure('scene-too-large', '图页数量超过导出页数预算');
  const scenes: ExportScene[] = [];
  let pixels = 0;
  for (const sheet of sheets) {
    let built;
    try {
      // The edge is checked below, once the heading has had its say on the size.
      built = buildSheetScene(document, sheet, { scope, padding, maxEdge: Number.MAX_SAFE_INTEGER, measure: options.measure, signal: options.signal });
    } catch (error) {
      if (error instanceof RangeError) return failure('scene-too-large', '图页层级过深，超过导出布局预算');
      throw error;
    }
    if (!built.ok) return built;
    const scene = sheets.length > 1 ? withHeading(built.scene, sheet.title, options.measure) : built.scene;
    if (scene.width > maxEdge || scene.height > maxEdge) return failure('scene-too-large', sceneTooLargeMessage(scene.width, scene.height, maxEdge));
    pixels += scene.width * scene.height;
    if (pixels > maxPixels) return failure('scene-too-large', '全部图页超过导出像素预算');
    scenes.push(scene);
    if (scenes.length < sheets.length) yield;
  }
  return { ok: true, scenes };
}

/** One scene per sheet in scope within the budgets; several sheets each get a heading. */
export function planScenes(document: Document, options: PlanOptions = {}): PlanResult {
  const steps = planSheets(document, options);
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

/** `planScenes` letting the event loop run after each sheet, and stopping there when cancelled. */
export async function planScenesYielding(document: Document, options: PlanOptions = {}): Promise<PlanResult> {
  const steps = planSheets(document, options);
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
    await yieldToEventLoop();
    if (options.signal?.aborted) return failure('cancelled', EXPORT_CANCELLED);
  }
}

/** All sheets in scope in one scene: centred one under the other with 24 between them. */
export function planStackedScene(document: Document, options: PlanOptions = {}): StackedPlanResult {
  return stackScenes(document, planScenes(document, options), options);
}

/** `planStackedScene` letting the event loop run after planning each sheet. */
export async function planStackedSceneYielding(document: Document, options: PlanOptions = {}): Promise<StackedPlanResult> {
  return stackScenes(document, await planScenesYielding(document, options), options);
}

/** The planned scenes stacked into one within the budgets. */
function stackScenes(document: Document, planned: PlanResult, options: PlanOptions): StackedPlanResult {
  if (!planned.ok) return planned;
  const { scenes } = planned;
  if (scenes.length === 1) return { ok: true, scene: scenes[0]! };
  const { maxEdge, maxPixels } = { ...DEFAULTS, ...options };
  const width = Math.max(...scenes.map((scene) => scene.width));
  const height = scenes.reduce((sum, scene) => sum + scene.height, 0) + STACK_GAP * (scenes.length - 1);
  if (width > maxEdge || height > maxEdge || width * height > maxPixels) {
    return failure('scene-too-large', `全部图页拼版 ${width}×${height} 超过导出尺寸预算，请选择图页或分支范围`);
  }
  const first = scenes[0]!;
  const stacked: ExportScene = { ...first, width, height, sheetTitle: document.title, nodes: [], edges: [], headings: [], boundaries: [], decorations: [], summaries: [] };
  let top = 0;
  for (const scene of scenes) {
    const moved = moveScene(scene, Math.floor((width - scene.width) / 2), top);
    append(stacked.nodes, moved.nodes);
    append(stacked.edges, moved.edges);
    append(stacked.headings!, moved.headings);
    append(stacked.boundaries!, moved.boundaries);
    append(stacked.decorations!, moved.decorations);
    append(stacked.summaries!, moved.summaries);
    top += scene.height + STACK_GAP;
  }
  return { ok: true, scene: stacked };
}
