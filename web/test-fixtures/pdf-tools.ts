// Reading written PDF files back with real readers (qpdf and poppler's tools) in tests.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/** A PDF written to a temporary file, and the tools that read it. */
export class PdfOnDisk {
  readonly path: string;
  private readonly folder: string;

  constructor(bytes: Uint8Array) {
    this.folder = mkdtempSync(join(tmpdir(), 'nodera-pdf-'));
    this.path = join(this.folder, 'export.pdf');
    writeFileSync(this.path, bytes);
  }

  /** The output of a tool run on the file (the file's path is the last argument unless `{}` stands for it). */
  run(tool: string, args: string[] = []): string {
    const full = args.includes('{}') ? args.map((arg) => (arg === '{}' ? this.path : arg)) : [...args, this.path];
    return execFileSync(tool, full, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  }

  /** The page sizes `pdfinfo` reports, in points. */
  pageSizes(): { width: number; height: number }[] {
    const pages = Number(/Pages:\s+(\d+)/.exec(this.run('pdfinfo'))![1]);
    const info = this.run('pdfinfo', ['-f', '1', '-l', String(pages)]);
    return [...info.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/g)].map((match) => ({ width: Number(match[1]), height: Number(match[2]) }));
  }

  /** One page rendered by `pdftoppm -r 72` (one PDF unit a pixel) as RGB rows. */
  render(page: number): { width: number; height: number; pixel(x: number, y: number): [number, number, number] } {
    const prefix = join(this.folder, `page-${page}`);
    execFileSync('pdftoppm', ['-r', '72', '-f', String(page), '-l', String(page), '-singlefile', this.path, prefix]);
    const ppm = readFileSync(`${prefix}.ppm`);
    const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 40).toString('latin1'))!;
    const width = Number(header[1]);
    const height = Number(header[2]);
    const data = ppm.subarray(header[0].length);
    return {
      width,
      height,
      pixel: (x, y) => {
        const at = (Math.floor(y) * width + Math.floor(x)) * 3;
        return [data[at]!, data[at + 1]!, data[at + 2]!];
      },
    };
  }

  /** Removes the file and its renderings. */
  remove(): void {
    rmSync(this.folder, { recursive: true, force: true });
  }
}

/** "#rrggbb" as RGB channels. */
export function channels(hex: string): [number, number, number] {
  return [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16)) as [number, number, number];
}
