// The import worker: reads one file and runs the import pipeline on it, away from the page, so
// that a hostile or huge file cannot freeze the editor. It never writes anything; the result's
// buffers are handed to the page without copying.

import { importFile, type ImportResult } from '../../formats/index';

/** What the page posts: the file's name, its bytes or a file handle, and how Markdown builds its tree. */
export interface ImportRequest {
  fileName: string;
  input: ArrayBuffer | Uint8Array | Blob;
  markdownMode?: 'headings' | 'list';
}

/** What the worker posts back. */
export type ImportMessage = { type: 'progress'; phase: string } | { type: 'result'; result: ImportResult } | { type: 'error'; message: string };

const scope = self as unknown as { onmessage: ((event: MessageEvent<ImportRequest>) => void) | null; postMessage(message: ImportMessage, transfer?: Transferable[]): void };

function buffersOf(result: ImportResult): Transferable[] {
  const buffers = new Set<ArrayBufferLike>([result.original.bytes.buffer]);
  if (result.ok) for (const bytes of result.assets.values()) buffers.add(bytes.buffer);
  return [...buffers].filter((buffer): buffer is ArrayBuffer => buffer instanceof ArrayBuffer);
}

scope.onmessage = (event) => {
  void (async () => {
    try {
      const { fileName, input, markdownMode } = event.data;
      scope.postMessage({ type: 'progress', phase: '正在读取文件…' });
      const bytes = input instanceof Blob ? new Uint8Array(await input.arrayBuffer()) : input instanceof Uint8Array ? input : new Uint8Array(input);
      scope.postMessage({ type: 'progress', phase: '正在解析结构并检查兼容性…' });
      const result = await importFile(bytes, { fileName, ...(markdownMode ? { markdownMode } : {}) });
      scope.postMessage({ type: 'result', result }, buffersOf(result));
    } catch {
      scope.postMessage({ type: 'error', message: '无法读取或解析该文件，请检查格式后重试。' });
    }
  })();
};
