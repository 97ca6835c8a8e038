// Format detection: from the head of a file and its name, which reader to use, with the reasons
// shown when no format fits. A ZIP or JSON file that the head leaves open is settled by looking at
// the whole file (the archive's entry names, the JSON's format field).

import { listArchive } from './archive-reader';
import { decodeLeniently } from './decode-text';
import type { ArchiveLimits } from './import-limits';
import type { SourceFormat } from './import-report';

/** A detected format and the reasons collected on the way. */
export interface Detection {
  format: SourceFormat;
  reasons: string[];
}

/** How many leading bytes detection looks at. */
export const DETECTION_HEAD_BYTES = 4096;

const ZIP_SIGNATURE = [0x50, 0x4b, 0x03, 0x04];
const NODERA_FORMAT = /"format"\s*:\s*"nodera"/;
const MAP_ELEMENT = /<(?:[A-Za-z_][\w.-]*:)?map[\s/>]/;
const OPML_ELEMENT = /<(?:[A-Za-z_][\w.-]*:)?opml[\s/>]/;
const MARKDOWN_LINE = /^(?:#{1,6}[ \t]+\S|[-*+][ \t]+\S|\d{1,9}[.)][ \t]+\S)/m;
const XMIND_MARKERS = ['content.json', 'content.xml', 'manifest.json', 'meta-inf/manifest.xml', 'encryption.xml', 'encryptedstream'];

function extensionOf(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  return dot < 0 ? '' : fileName.slice(dot + 1).toLowerCase();
}

function isZip(head: Uint8Array): boolean {
  return ZIP_SIGNATURE.every((byte, i) => head[i] === byte);
}

/** Detects the format of a file from its first bytes and its name. */
export function detectFormat(head: Uint8Array, fileName: string): Detection {
  const reasons: string[] = [];
  const extension = extensionOf(fileName);
  const found = (format: SourceFormat, reason: string): Detection => ({ format, reasons: [...reasons, reason] });
  if (isZip(head)) {
    reasons.push('ZIP 文件头');
    if (extension === 'nodera') return found('nodera-package', '扩展名 .nodera');
    if (extension === 'xmind') return found('xmind', '扩展名 .xmind');
    return found('unknown', '需要列出归档项后判断');
  }
  const text = decodeLeniently(head.subarray(0, DETECTION_HEAD_BYTES)).trimStart();
  if (text.startsWith('{')) {
    reasons.push('JSON 对象');
    if (NODERA_FORMAT.test(text)) return found('nodera-json', '含 format: nodera');
    if (fileName.toLowerCase().endsWith('.nodera.json')) return found('nodera-json', '扩展名 .nodera.json');
  } else if (text.startsWith('<')) {
    reasons.push('XML 文本');
    if (MAP_ELEMENT.test(text)) return found('freemind', '含 <map> 根元素');
    if (OPML_ELEMENT.test(text)) return found('opml', '含 <opml> 根元素');
  }
  if (extension === 'mm') return found('freemind', '扩展名 .mm');
  if (extension === 'opml') return found('opml', '扩展名 .opml');
  if (extension === 'md' || extension === 'markdown') return found('markdown', '扩展名 Markdown');
  if (reasons.length > 0) return { format: 'unknown', reasons };
  if (MARKDOWN_LINE.test(text)) return found('markdown', '文本含标题或列表标记');
  return found('unknown', '没有匹配的特征');
}

/** Settles an unknown detection by the whole file: a ZIP by its entry names, a JSON head by its format field. */
export function refineDetection(bytes: Uint8Array, detection: Detection, limits: ArchiveLimits): Detection {
  if (detection.format !== 'unknown') return detection;
  if (isZip(bytes)) {
    const listing = listArchive(bytes, limits);
    if (!listing.ok) return detection;
    const names = listing.names.map((name) => name.toLowerCase());
    if (names.some((name) => name.includes('document.json'))) return { ...detection, format: 'nodera-package' };
    const xmind = names.some((name) => XMIND_MARKERS.some((marker) => name.includes(marker)));
    return xmind ? { ...detection, format: 'xmind' } : detection;
  }
  if (detection.reasons.includes('JSON 对象') && bytes.length <= limits.maxSourceBytes) {
    const start = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
    try {
      const text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes.subarray(start));
      if (NODERA_FORMAT.test(text)) return { ...detection, format: 'nodera-json' };
    } catch {
      return detection;
    }
  }
  return detection;
}
