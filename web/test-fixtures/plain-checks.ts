// Assertions for cases that run both under Vitest and in a bare browser page, where no test
// framework is loaded. Each failure throws an Error that says what differed.

/** Text of a value for comparison: object keys sorted, byte arrays as lists of numbers. */
function comparable(value: unknown): string {
  return JSON.stringify(value, (_key, item: unknown) => {
    if (item instanceof Uint8Array) return { bytes: Array.from(item) };
    if (item && typeof item === 'object' && !Array.isArray(item)) {
      return Object.fromEntries(Object.entries(item as Record<string, unknown>).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
    }
    return item;
  });
}

/** Fails with `label` unless the two values are deeply equal (undefined fields count as absent). */
export function checkEqual(actual: unknown, expected: unknown, label: string): void {
  const [a, e] = [comparable(actual), comparable(expected)];
  if (a !== e) throw new Error(`${label}: expected ${e}, got ${a}`);
}

/** Fails with `label` unless the condition holds. */
export function check(condition: boolean, label: string): void {
  if (!condition) throw new Error(label);
}

/** Fails unless the promise rejects with the code and, when given, exactly the message. */
export async function checkRejects(promise: Promise<unknown>, code: string, message: string | undefined, label: string): Promise<void> {
  let outcome: unknown;
  try {
    outcome = await promise;
  } catch (error) {
    const found = error as { code?: unknown; message?: unknown };
    if (found.code !== code || (message !== undefined && found.message !== message)) {
      throw new Error(`${label}: expected ${code} ${message ?? ''}, got ${String(found.code)} ${String(found.message)}`);
    }
    return;
  }
  throw new Error(`${label}: expected ${code}, but it succeeded with ${comparable(outcome)}`);
}
