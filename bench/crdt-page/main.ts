// Page side of the Chromium benchmark: title keystrokes on kernels of two sizes, with the
// engine's WebAssembly loaded the way the application loads it.
import { LoroKernel, loadLoro } from '../../web/persistence';
import { documentWithTopics } from '../../web/persistence/test-documents';

interface Figures {
  small: number[];
  large: number[];
  openLarge: number;
}

function keystrokes(topics: number, count: number): number[] {
  const kernel = LoroKernel.fromPortable(documentWithTopics(topics));
  const times: number[] = [];
  let title = '';
  for (let i = 0; i < count; i++) {
    title += String.fromCharCode(97 + (i % 26));
    const start = performance.now();
    const outcome = kernel.apply({ type: 'node.setTitle', sheetId: 'sheet-1', nodeId: `n${(i * 7) % topics}`, title });
    times.push(performance.now() - start);
    if (!outcome.ok) throw new Error(outcome.message);
  }
  kernel.dispose();
  return times.slice(20);
}

async function run(): Promise<Figures> {
  await loadLoro();
  const small = keystrokes(100, 300);
  const large = keystrokes(10_000, 300);
  const source = LoroKernel.fromPortable(documentWithTopics(10_000));
  const snapshot = source.exportSnapshot();
  source.dispose();
  const start = performance.now();
  const opened = LoroKernel.fromSnapshot(snapshot);
  opened.toPortableReadonly();
  const openLarge = performance.now() - start;
  opened.dispose();
  return { small, large, openLarge };
}

(window as unknown as { benchResult: Promise<Figures> }).benchResult = run();
