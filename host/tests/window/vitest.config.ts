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
    // One more try for a test that lost a race with the X server or a native dialog's first showing;
    // a fault in the application fails both tries.
    retry: 1,
  },
});
