// Page side of the Chromium benchmark: title keystrokes on kernels of two sizes, with the
// engine's WebAssembly loaded the way the application loads it.
import { LoroKernel, loadLoro } from '../../web/persistence';
import { documentWithTopics } from '../../web/test-fixtures/topic-documents';
import { titleKeystrokes } from '../crdt-keystrokes';

interface Figures {
  small: number[];
  large: number[];
  openLarge: number;
}

async function run(): Promise<Figures> {
  await loadLoro();
  const small = titleKeystrokes(100, 300);
  const large = titleKeystrokes(10_000, 300);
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
