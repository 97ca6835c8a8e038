import tseslint from 'typescript-eslint';
import nodera from './eslint/import-boundaries.js';

/** What only a page may use: pure folders run the same in a worker and in Node. */
const DOM_GLOBALS = ['document', 'window', 'navigator', 'localStorage', 'sessionStorage', 'fetch', 'XMLHttpRequest', 'HTMLElement', 'Element', 'requestAnimationFrame'];

export default tseslint.config(
  { ignores: ['node_modules/**', 'build/**', 'web/dist/**', 'web/generated/**'] },
  ...tseslint.configs.recommended,
  {
    plugins: { nodera },
    rules: {
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      // Text reaches the DOM only through text nodes and attributes.
      'no-restricted-properties': [
        'error',
        { property: 'innerHTML', message: 'Set text through the DOM API; markup from user data is never parsed.' },
        { property: 'outerHTML', message: 'Set text through the DOM API; markup from user data is never parsed.' },
      ],
      'no-eval': 'error',
      'no-new-func': 'error',
      'nodera/import-boundaries': 'error',
    },
  },
  {
    // Model and layout are pure: no DOM, no network, no user interface library.
    files: ['web/model/**', 'web/layout/**'],
    ignores: ['**/*.test.ts'],
    rules: {
      'no-restricted-globals': ['error', ...DOM_GLOBALS.map((name) => ({ name, message: 'Model and layout are pure; hand them what they need.' }))],
      'no-restricted-imports': ['error', { patterns: [{ group: ['preact', 'preact/*', '@preact/*'], message: 'Model and layout are pure.' }] }],
    },
  },
);
