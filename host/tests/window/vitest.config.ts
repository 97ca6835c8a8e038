import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// The real host under a virtual display, driven through WebKitWebDriver.
export default defineConfig({
  root: fileURLToPath(new URL('../../..', import.meta.url)),
  test: {
    include: ['host/tests/window/**/*.window.ts'],
    environment: 'node',
    testTimeout: 120_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
