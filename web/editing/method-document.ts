// Turning a thinking method into a new document, and a sheet back into a method: the branches
// become topics whose notes carry the method's guidance, and a harvest keeps the first two levels.

import {
  DocumentKernel,
  FIRST_SHEET_TITLE,
  NoderaError,
  UNTITLED_DOCUMENT,
  assertValidDocument,
  type Command,
  type Document,
  type IdGenerator,
  type Node,
} from '../model';
import { MethodLimits, cutText, type MethodBranch, type MethodSkeleton } from './method-types';
import { METHOD_SCAFFOLD } from './official-methods';

/** The document extension naming the method a document was started from. */
export const METHOD_EXTENSION = 'app.nodera.method';
/** Why a sheet cannot become a method. */
export const NOTHING_TO_HARVEST = '先写下至少一条有标题的分支，再收成方法。';
const UNTITLED_ROOT = '未命名';

/** A document built from a method, with the sheet and root topic to open it at. */
export interface MethodDocument {
  document: Document;
  rootNodeId: string;
  sheetId: string;
}

/** A guidance text as a topic note, or none when it is empty. */
function roleNote(role: string | undefined): { format: 'plain'; text: string } | null {
  const text = cutText(role ?? '', MethodLimits.role);
  return text ? { format: 'plain', text } : null;
}

/** Builds a valid one-sheet document from a method's skeleton, every topic made through the document commands. */
export function documentFromSkeleton(skeleton: MethodSkeleton, ids: IdGenerator, now: number): MethodDocument {
  const documentId = ids.next('doc');
  const sheetId = ids.next('sheet');
  const rootNodeId = ids.next('node');
  const title = cutText(skeleton.documentTitle, MethodLimits.title) || UNTITLED_DOCUMENT;
  const clock = () => now;
  const kernel = DocumentKernel.createEmpty(documentId, title, sheetId, FIRST_SHEET_TITLE, rootNodeId, cutText(skeleton.rootTitle, MethodLimits.title), undefined, {
    now: clock,
  });
  const commands: Command[] = [];
  const rootNote = [cutText(skeleton.rootRole ?? '', MethodLimits.role), cutText(skeleton.scaffold ?? '', MethodLimits.role)].filter(Boolean).join('\n\n');
  if (rootNote) commands.push({ type: 'node.setNote', sheetId, nodeId: rootNodeId, note: { format: 'plain', text: rootNote } });
  // Depth first, each branch followed by its children; nothing below the second level.
  const stack: Array<{ branch: MethodBranch; parentId: string; level: number }> = [];
  const pushLevel = (branches: readonly MethodBranch[], parentId: string, level: number) => {
    const kept = branches.slice(0, MethodLimits.branchesPerLevel);
    for (let i = kept.length - 1; i >= 0; i--) stack.push({ branch: kept[i]!, parentId, level });
  };
  pushLevel(skeleton.branches, rootNodeId, 1);
  while (stack.length > 0) {
    const { branch, parentId, level } = stack.pop()!;
    const branchTitle = cutText(branch.title, MethodLimits.title);
    if (!branchTitle) continue;
    const nodeId = ids.next('node');
    commands.push({ type: 'node.createChild', sheetId, parentId, newNodeId: nodeId, title: branchTitle });
    const note = roleNote(branch.role);
    if (note) commands.push({ type: 'node.setNote', sheetId, nodeId, note });
    if (level < MethodLimits.depth && branch.children) pushLevel(branch.children, nodeId, level + 1);
  }
  const outcome = kernel.applyBatch(commands, { now: clock });
  if (!outcome.ok) throw new NoderaError(outcome.code, outcome.message);
  const document = kernel.toPortable();
  const methodTitle = cutText(skeleton.title, MethodLimits.title) || skeleton.kind;
  document.extensions = { ...document.extensions, [METHOD_EXTENSION]: { id: skeleton.id, kind: skeleton.kind, title: methodTitle } };
  return { document: assertValidDocument(document), rootNodeId, sheetId };
}

/** A note's text with the scaffold sentence taken out, cut to a role; undefined when nothing is left. */
function harvestedRole(node: Node): string | undefined {
  if (!node.note) return undefined;
  return cutText(node.note.text.split(METHOD_SCAFFOLD).join(' '), MethodLimits.role) || undefined;
}

/** The skeleton of a sheet (the first one by default): its root and up to eight titled branches on each of two levels. */
export function harvestSkeleton(document: Document, sheetId?: string): { ok: true; skeleton: MethodSkeleton } | { ok: false; reason: string } {
  const sheet = sheetId === undefined ? document.sheets[0] : document.sheets.find((s) => s.id === sheetId);
  const byId = new Map(sheet?.nodes.map((node) => [node.id, node]));
  const root = sheet && byId.get(sheet.rootNodeId);
  if (!sheet || !root) return { ok: false, reason: NOTHING_TO_HARVEST };
  const branchesOf = (parent: Node, level: number): MethodBranch[] => {
    const branches: MethodBranch[] = [];
    for (const childId of parent.children) {
      if (branches.length === MethodLimits.branchesPerLevel) break;
      const child = byId.get(childId);
      const title = child ? cutText(child.title, MethodLimits.title) : '';
      if (!child || !title) continue;
      const branch: MethodBranch = { title };
      const role = harvestedRole(child);
      if (role) branch.role = role;
      if (level < MethodLimits.depth) {
        const children = branchesOf(child, level + 1);
        if (children.length > 0) branch.children = children;
      }
      branches.push(branch);
    }
    return branches;
  };
  const branches = branchesOf(root, 1);
  if (branches.length === 0) return { ok: false, reason: NOTHING_TO_HARVEST };
  const skeleton: MethodSkeleton = {
    id: '',
    kind: 'personal',
    title: defaultMethodTitle(document, sheet.id),
    documentTitle: document.title,
    rootTitle: cutText(root.title, MethodLimits.title) || UNTITLED_ROOT,
    branches,
  };
  const rootRole = harvestedRole(root);
  if (rootRole) skeleton.rootRole = rootRole;
  return { ok: true, skeleton };
}

/** The name offered for a harvested method: the document's title, or its root's when the document is unnamed. */
export function defaultMethodTitle(document: Document, sheetId?: string): string {
  const title = cutText(document.title, MethodLimits.title);
  if (title && title !== UNTITLED_DOCUMENT) return title;
  const sheet = sheetId === undefined ? document.sheets[0] : document.sheets.find((s) => s.id === sheetId);
  const root = sheet?.nodes.find((node) => node.id === sheet.rootNodeId);
  return cutText(root?.title ?? '', MethodLimits.title);
}

/** The promise of a method harvested from a document with this title. */
export function harvestPromise(documentTitle: string): string {
  const title = cutText(documentTitle, 40);
  if (!title || title === UNTITLED_DOCUMENT) return '从一份文档收成的结构。下次用它开新文档，再换上新的内容。';
  return `从「${title}」收成的结构。下次用它开新文档，再换上新的内容。`;
}
