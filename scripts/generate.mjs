// Runs every build-time generator (scripts/generate-*.mjs) in name order. Their output goes to
// web/generated/, which is never committed: the build, the type check and the tests all start here.
import { readdirSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { join } from 'node:path';

const dir = fileURLToPath(new URL('.', import.meta.url));
const generators = readdirSync(dir).filter((f) => /^generate-.+\.mjs$/.test(f)).sort();
for (const file of generators) {
  const mod = await import(pathToFileURL(join(dir, file)).href);
  if (typeof mod.default === 'function') await mod.default();
}
