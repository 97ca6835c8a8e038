// The records of thinking methods: small scaffolds of branches that start a map for one kind of
// thinking, shipped with the editor or kept by the user on this device, and the limits they obey.

/** The moment of thinking a method serves; the browser filters by it. */
export type MethodMoment = 'clarify' | 'decide' | 'explain' | 'review' | 'read' | 'align' | 'focus';

/** A branch of a method: a title, an optional guidance sentence kept as the topic's note, and children on the first level only. */
export interface MethodBranch {
  title: string;
  role?: string;
  children?: MethodBranch[];
}

/** A method that ships with the editor. */
export interface OfficialMethod {
  kind: 'official';
  id: string;
  title: string;
  moment: MethodMoment;
  /** One sentence saying what the method gives. */
  promise: string;
  /** Three usage hints. */
  how: readonly [string, string, string];
  rootTitle: string;
  rootRole: string;
  branches: MethodBranch[];
  scaffold: string;
}

/** A method the user saved from one of their sheets, kept on this device. */
export interface PersonalMethod {
  kind: 'personal';
  id: string;
  title: string;
  promise: string;
  createdAt: string;
  updatedAt: string;
  sourceDocumentTitle: string;
  rootTitle: string;
  rootRole?: string;
  branches: MethodBranch[];
}

/** Either kind of method. */
export type ThinkingMethod = OfficialMethod | PersonalMethod;

/** What a document is built from: a method reduced to its titles, roles and branches. */
export interface MethodSkeleton {
  id: string;
  kind: 'official' | 'personal';
  title: string;
  documentTitle: string;
  rootTitle: string;
  branches: MethodBranch[];
  rootRole?: string;
  scaffold?: string;
}

/** The limits every method obeys. */
export const MethodLimits = {
  /** First- and second-level branches only. */
  depth: 2,
  branchesPerLevel: 8,
  title: 80,
  role: 280,
  personalMethods: 48,
  promise: 180,
} as const;

/** Trims a text, folds every run of white space into one space and keeps the first `n` code points. */
export function cutText(text: string, n: number): string {
  const folded = text.trim().replace(/\s+/gu, ' ');
  let end = 0;
  let count = 0;
  for (const char of folded) {
    if (count === n) return folded.slice(0, end);
    end += char.length;
    count += 1;
  }
  return folded;
}
