// The colour slot (1 to 6) of a first-level branch, derived from its top topic's id so that a
// branch keeps its colour when siblings are added or reordered.

/** How many branch colours a theme has. */
export const BRANCH_COLOUR_SLOTS = 6;

/** The colour slot of the branch under this first-level topic, stable under reordering. */
export function branchColourSlot(topNodeId: string): number {
  let hash = 0;
  for (const codePoint of topNodeId) {
    // The first UTF-16 unit of each code point; Math.imul keeps the product exact in 32 bits.
    hash = (Math.imul(hash, 31) + codePoint.charCodeAt(0)) >>> 0;
  }
  return 1 + (hash % BRANCH_COLOUR_SLOTS);
}
