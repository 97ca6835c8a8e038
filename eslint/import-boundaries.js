// Keeps the front end's folders apart: code in one folder of web/ reaches another folder only
// through that folder's index.ts, and only in the direction the architecture allows (pure layers
// never import the views, the store or the application). Test fixtures and generated data are
// plain files that anyone below the application may use.

import path from 'node:path';

/** Which folders of web/ each folder may import; a folder not listed may import any but app. */
const ALLOWED = {
  model: ['generated'],
  layout: ['model', 'generated'],
  canvas: ['layout', 'model', 'generated'],
  samples: ['model', 'layout', 'generated'],
  formats: ['model', 'generated'],
  export: ['model', 'layout', 'formats', 'generated'],
  persistence: ['model', 'samples', 'generated'],
  editing: ['model', 'generated'],
  search: ['model', 'persistence', 'generated'],
  host: [],
};

/** Folders whose files may be imported one by one rather than through an index. */
const OPEN_FOLDERS = new Set(['generated', 'test-fixtures', 'assets']);

const TEST_FILE = /\.test\.tsx?$|\/e2e\/|\/test-fixtures\//;

function webFolder(file, root) {
  const relative = path.relative(path.join(root, 'web'), file);
  if (relative.startsWith('..') || path.isAbsolute(relative)) return null;
  const [folder, ...rest] = relative.split(path.sep);
  return { folder, inner: rest.join('/') };
}

const importBoundaries = {
  meta: {
    type: 'problem',
    schema: [],
    messages: {
      notThroughIndex: "Import '{{folder}}' through its index.ts, not '{{inner}}'.",
      wrongDirection: "'{{from}}' must not import '{{folder}}'.",
    },
  },
  create(context) {
    const file = context.filename;
    const root = context.cwd;
    const here = webFolder(file, root);
    const isTest = TEST_FILE.test(file.split(path.sep).join('/'));
    function check(node) {
      const spec = node.source?.value;
      if (typeof spec !== 'string' || !spec.startsWith('.')) return;
      const target = webFolder(path.resolve(path.dirname(file), spec), root);
      if (!target || (here && target.folder === here.folder)) return;
      if (target.folder === 'app' && here && here.folder !== 'e2e') {
        context.report({ node, messageId: 'wrongDirection', data: { from: here.folder, folder: 'app' } });
        return;
      }
      const allowed = here && !isTest ? ALLOWED[here.folder] : undefined;
      if (allowed && !allowed.includes(target.folder)) {
        context.report({ node, messageId: 'wrongDirection', data: { from: here.folder, folder: target.folder } });
        return;
      }
      if (OPEN_FOLDERS.has(target.folder) || target.inner.endsWith('.css')) return;
      if (target.inner !== '' && target.inner !== 'index' && target.inner !== 'index.ts') {
        context.report({ node, messageId: 'notThroughIndex', data: { folder: target.folder, inner: target.inner } });
      }
    }
    return { ImportDeclaration: check, ExportNamedDeclaration: check, ExportAllDeclaration: check, ImportExpression: check };
  },
};

/** The project's own lint rules. */
export default { rules: { 'import-boundaries': importBoundaries } };
