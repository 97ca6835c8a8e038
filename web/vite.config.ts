import { defineConfig, type HtmlTagDescriptor, type Plugin } from 'vite';
import { fileURLToPath } from 'node:url';

const webRoot = fileURLToPath(new URL('.', import.meta.url));

/**
 * Has the page fetch the CRDT engine (its WebAssembly and script chunks) from the start, beside the
 * start bundle: the engine is loaded only once that bundle has run, and opening a document waits
 * for it, so fetched late it would be fetched on the way to the first frame.
 */
function preloadEngine(): Plugin {
  return {
    name: 'nodera-preload-engine',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, context) {
        const tags: HtmlTagDescriptor[] = [];
        for (const file of Object.values(context.bundle ?? {})) {
          if (file.type === 'asset' && /(^|\/)loro_wasm_bg-[^/]*\.wasm$/.test(file.fileName)) {
            tags.push({ tag: 'link', attrs: { rel: 'preload', href: `./${file.fileName}`, as: 'fetch', type: 'application/wasm', crossorigin: '' }, injectTo: 'head' });
          } else if (file.type === 'chunk' && !file.isEntry && file.moduleIds.some((id) => id.includes('/node_modules/loro-crdt/web/'))) {
            tags.push({ tag: 'link', attrs: { rel: 'modulepreload', href: `./${file.fileName}` }, injectTo: 'head' });
          }
        }
        return tags;
      },
    },
  };
}

export default defineConfig({
  root: webRoot,
  base: './',
  publicDir: false,
  plugins: [preloadEngine()],
  build: {
    outDir: fileURLToPath(new URL('../build/web', import.meta.url)),
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: { index: fileURLToPath(new URL('index.html', import.meta.url)) },
    },
  },
  server: { host: '127.0.0.1', port: 5173, strictPort: true },
  worker: { format: 'es' },
});
