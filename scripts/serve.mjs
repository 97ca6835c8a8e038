// Serves the built front end on a loopback address: for `make run` where no display exists and for
// the browser tests. Pages get the same content security policy as in the desktop host when the
// host build has written it.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { existsSync, readFileSync } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(fileURLToPath(new URL('..', import.meta.url)));
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.ttf': 'font/ttf',
  '.gz': 'application/gzip',
};

/** Serves the built front end (or `root`) on `host`:`port`; port 0 takes any free port. Answers the server and its address. */
export function startStaticServer({ root = join(repo, 'build/web'), port = 0, host = '127.0.0.1' } = {}) {
  const policyFile = join(repo, 'build/host/generated/content-security-policy.txt');
  const policy = existsSync(policyFile) ? readFileSync(policyFile, 'utf8').trim() : null;
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://localhost').pathname);
    const relative = normalize(path === '/' ? 'index.html' : path.slice(1));
    const file = resolve(root, relative);
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(file);
      const headers = { 'Content-Type': TYPES[extname(file).toLowerCase()] ?? 'application/octet-stream', 'Cache-Control': 'no-cache' };
      if (policy) headers['Content-Security-Policy'] = policy;
      response.writeHead(200, headers).end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found');
    }
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const address = server.address();
      resolvePromise({ server, url: `http://${host}:${address.port}/` });
    });
  });
}

/** Serves on the given port, or on a free one the system picks when that port is taken. */
async function startOnPreferredPort(port) {
  try {
    return await startStaticServer({ port });
  } catch (error) {
    if (error?.code !== 'EADDRINUSE') throw error;
    const started = await startStaticServer({ port: 0 });
    console.log(`端口 ${port} 已被占用，改用端口 ${new URL(started.url).port}。`);
    return started;
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const { url } = await startOnPreferredPort(Number(process.env.NODERA_PORT ?? 4173));
  console.log('没有可用的显示器，请在浏览器中打开：');
  console.log(url);
}
