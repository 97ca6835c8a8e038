import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['node_modules/**', 'build/**', 'web/dist/**', 'web/generated/**'] },
  ...tseslint.configs.recommended,
  {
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
    },
  },
);
