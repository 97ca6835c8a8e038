import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

export default defineConfig({
  root: fileURLToPath(new URL('..', import.meta.url)),
  test: {
    include: ['web/**/*.test.ts', 'web/**/*.test.tsx'],
    exclude: ['node_modules/**', 'web/e2e/**'],
    environment: 'node',
    testTimeout: 30_000,
  },
});
