// The colour of a topic's first-level branch, shared by the export scene and the canvas.

import { branchColourSlot, readColour, DEFAULT_BRANCH, type Theme } from '../../model/index';

/** The colour slot (1 to 6) of a first-level branch from its top topic's id. */
export function branchSlot(id: string): number {
  return branchColourSlot(id);
}

/** The colour of the branch with top topic `branchId`: `branch.<slot>`, else `branch.color`, else the default. */
export function branchSlotColour(theme: Pick<Theme, 'tokens'> | null | undefined, branchId: string): string {
  const tokens = theme?.tokens;
  return readColour(tokens, `branch.${branchSlot(branchId)}`) ?? readColour(tokens, 'branch.color') ?? DEFAULT_BRANCH;
}

/**
 * The first-level branch of every topic below a layout root, found by walking up the parents;
 * results are remembered so that each topic is walked once per build.
 */
export class BranchResolver {
  private readonly branchOf = new Map<string, string>();
  private readonly colourOf = new Map<string, string>();

  constructor(
    private readonly parentOf: ReadonlyMap<string, string | null>,
    private readonly rootId: string,
    private readonly theme: Pick<Theme, 'tokens'> | null | undefined,
  ) {}

  /** The id of the topic's first-level branch; the layout root is its own branch. */
  branchId(id: string): string {
    const known = this.branchOf.get(id);
    if (known !== undefined) return known;
    const path: string[] = [];
    let current = id;
    let found = current;
    // Walk up until the topic whose parent is the root; the step limit ends a damaged cycle.
    for (let steps = 0; steps <= this.parentOf.size + 1; steps++) {
      const cached = this.branchOf.get(current);
      if (cached !== undefined) {
        found = cached;
        break;
      }
      path.push(current);
      if (current === this.rootId) {
        found = current;
        break;
      }
      const parent = this.parentOf.get(current);
      if (parent === undefined || parent === null || parent === this.rootId) {
        found = current;
        break;
      }
      current = parent;
    }
    for (const p of path) this.branchOf.set(p, found);
    return found;
  }

  colour(id: string): string {
    const branch = this.branchId(id);
    let colour = this.colourOf.get(branch);
    if (colour === undefined) {
      colour = branchSlotColour(this.theme, branch);
      this.colourOf.set(branch, colour);
    }
    return colour;
  }
}
