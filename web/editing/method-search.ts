// Finding thinking methods by what the user types, and reducing a method to the skeleton a
// document is built from.

import { METHOD_MOMENTS, OFFICIAL_METHODS } from './official-methods';
import type { MethodBranch, MethodMoment, MethodSkeleton, OfficialMethod, PersonalMethod, ThinkingMethod } from './method-types';

/** Lower-cased with every white space removed, so that spacing never decides a match. */
function normalise(text: string): string {
  return text.trim().toLowerCase().replace(/\s+/gu, '');
}

/** The titles and roles of branches and their children, depth first. */
function branchTexts(branches: readonly MethodBranch[]): string[] {
  const texts: string[] = [];
  const stack = [...branches].reverse();
  while (stack.length > 0) {
    const branch = stack.pop()!;
    texts.push(branch.title);
    if (branch.role) texts.push(branch.role);
    if (branch.children) for (let i = branch.children.length - 1; i >= 0; i--) stack.push(branch.children[i]!);
  }
  return texts;
}

function momentLabel(moment: MethodMoment): string {
  return METHOD_MOMENTS.find((m) => m.id === moment)?.label ?? '';
}

const officialTexts = new Map<string, string>(
  OFFICIAL_METHODS.map((m) => [
    m.id,
    normalise([m.title, m.promise, momentLabel(m.moment), ...m.how, m.rootTitle, m.rootRole, ...branchTexts(m.branches)].join('\n')),
  ]),
);

/** The official methods of a moment (`all` for every one) whose texts contain the query, spaces ignored. */
export function searchOfficialMethods(query: string, moment: MethodMoment | 'all'): OfficialMethod[] {
  const needle = normalise(query);
  return OFFICIAL_METHODS.filter((m) => (moment === 'all' || m.moment === moment) && officialTexts.get(m.id)!.includes(needle));
}

/** The personal methods whose title, promise, root or branches contain the query, spaces ignored. */
export function searchPersonalMethods(methods: readonly PersonalMethod[], query: string): PersonalMethod[] {
  const needle = normalise(query);
  return methods.filter((m) => normalise([m.title, m.promise, m.rootTitle, m.rootRole ?? '', ...branchTexts(m.branches)].join('\n')).includes(needle));
}

/** What a document is built from: the method's titles, roles and branches (and the scaffold sentence of an official one). */
export function methodSkeleton(method: ThinkingMethod): MethodSkeleton {
  const skeleton: MethodSkeleton = {
    id: method.id,
    kind: method.kind,
    title: method.title,
    documentTitle: method.title,
    rootTitle: method.rootTitle,
    branches: method.branches,
  };
  if (method.rootRole) skeleton.rootRole = method.rootRole;
  if (method.kind === 'official') skeleton.scaffold = method.scaffold;
  return skeleton;
}
