// Page side of the drop-to-preview benchmark in Chromium: the application's own import intake and
// dialog, a package of 20,000 topics and 20 MiB of pictures dropped on the window as a file, timed
// until the preview to review is shown; and `readPackage` alone on the same bytes.
import { h, render } from 'preact';
import { ImportCentre, ImportIntake } from '../../web/app';
import { packPackage, readPackage } from '../../web/formats';
import { packageInput } from '../package-input';

let file: File | undefined;
const intake = new ImportIntake(
  () => undefined,
  () => null,
);
render(h(ImportCentre, { intake }), document.getElementById('root')!);

/** Builds the package once; answers its size in bytes. */
async function prepare(): Promise<number> {
  const { document: source, assets } = await packageInput();
  const packed = await packPackage(source, { assets });
  if (!packed.ok) throw new Error(packed.message);
  file = new File([packed.bytes as Uint8Array<ArrayBuffer>], 'big.nodera');
  return packed.bytes.length;
}

function previewShown(): boolean {
  return document.querySelector('.import-title')?.textContent === '检查后导入';
}

/** Milliseconds from the drop until the preview to review is drawn. */
async function dropToPreview(): Promise<number> {
  intake.close();
  await new Promise((resolve) => requestAnimationFrame(resolve));
  const transfer = new DataTransfer();
  transfer.items.add(file!);
  const started = performance.now();
  window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, cancelable: true }));
  await new Promise<void>((resolve, reject) => {
    const check = () => {
      if (previewShown()) resolve();
      else if (document.querySelector('.import-title')?.textContent === '无法导入') reject(new Error(document.querySelector('.import-dialog')?.textContent ?? 'refused'));
      else requestAnimationFrame(check);
    };
    check();
  });
  return performance.now() - started;
}

/** Milliseconds of `readPackage` on the same bytes, on the page. */
async function readAlone(): Promise<number> {
  const bytes = new Uint8Array(await file!.arrayBuffer());
  const started = performance.now();
  const result = await readPackage(bytes);
  if (!result.ok) throw new Error('not read');
  return performance.now() - started;
}

(window as unknown as { importBench: unknown }).importBench = { prepare, dropToPreview, readAlone };
