// Numbers as vector files write them: the shortest decimal that reads back to the same double.

/** The number in its shortest round-trip decimal form (JavaScript's own), with −0 written as 0. */
export function shortestNumber(value: number): string {
  return value === 0 ? '0' : String(value);
}
