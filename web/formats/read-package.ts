// Reading a `.nodera` package: the archive's directory, then `document.json`, then only the assets
// its manifest names, each checked for length and digest. Other entries are reported from the
// listing without being read, so a damaged or huge extra entry cannot sink a sound package.

import { openArchive } from './archive-reader';
import { DETECTION_HEAD_BYTES, detectFormat } from './detect-format';
import { readDocumentText } from './document-text';
import { IMPORT_LIMITS } from './import-limits';
import { blockingIssue, countInto, failedImport, newReport, noteIssue, type ImportIssue, type ImportResult, type RetainedOriginal } from './import-report';
import type { NativeReadOptions } from './read-json';
import { sha256Hex } from './sha256-hex';

const DOCUMENT_ENTRY = 'document.json';

function otherEntryIssue(path: string): ImportIssue {
  if (path.startsWith('extensions/')) return noteIssue('info', 'extension-blob-retained', '扩展目录条目已保留在原件中，不执行', 'none', path);
  if (path.startsWith('assets/')) return noteIssue('content', 'orphan-asset-file', '资源文件未出现在清单中', 'review', path);
  return noteIssue('content', 'unexpected-archive-entry', '未识别的归档项已忽略（原件仍保留）', 'review', path);
}

/** Reads a package file into a checked document with its assets' bytes, or a failure with every problem found. */
export async function readPackage(bytes: Uint8Array, options: NativeReadOptions = {}): Promise<ImportResult> {
  const limits = options.limits ?? IMPORT_LIMITS;
  const fileName = options.fileName ?? '';
  const report = newReport('nodera-package', options.now ?? new Date());
  const original: RetainedOriginal = { bytes, retained: true, fileName };
  const refuse = (issue: ImportIssue): ImportResult => {
    report.issues.push(issue);
    return failedImport('nodera-package', report, original, issue.code);
  };
  if (bytes.length > limits.maxSourceBytes) {
    return refuse(blockingIssue('source-too-large', `源文件 ${bytes.length} 字节超过上限 ${limits.maxSourceBytes}`));
  }
  const detected = detectFormat(bytes.subarray(0, DETECTION_HEAD_BYTES), fileName).format;
  if (detected !== 'nodera-package' && detected !== 'unknown') return refuse(blockingIssue('format-mismatch', `探测为 ${detected}，不能按原生包读取`));
  const archive = openArchive(bytes, limits);
  if (!archive.ok) return refuse(blockingIssue(archive.code, archive.message));
  if (!archive.names.includes(DOCUMENT_ENTRY)) return refuse(blockingIssue('missing-document-json', '原生包缺少 document.json', DOCUMENT_ENTRY));
  const documentEntry = archive.extract((path) => path === DOCUMENT_ENTRY);
  if (!documentEntry.ok) return refuse(blockingIssue(documentEntry.code, documentEntry.message, DOCUMENT_ENTRY));
  const check = readDocumentText(
    documentEntry.entries[0]!.data,
    { pathPrefix: DOCUMENT_ENTRY, notUtf8: 'document.json 不是有效的 UTF-8 编码', notUtf8Path: DOCUMENT_ENTRY },
    limits,
  );
  report.issues.push(...check.issues);
  const document = check.document;
  if (!document) return failedImport('nodera-package', report, original, 'FORMAT_INVALID');

  const manifest = new Set(document.assets.map((asset) => asset.path));
  const present = new Set(archive.names);
  const extraction = archive.extract((path) => manifest.has(path));
  if (!extraction.ok) return refuse(blockingIssue(extraction.code, extraction.message));
  const assets = new Map(extraction.entries.map((entry) => [entry.path, entry.data]));
  const assetIssues: ImportIssue[] = [];
  for (const asset of document.assets) {
    const data = assets.get(asset.path);
    if (!present.has(asset.path) || !data) {
      assetIssues.push(blockingIssue('asset-missing', `清单资源缺失：${asset.path}`, asset.path));
      continue;
    }
    if (data.length !== asset.sizeBytes) {
      assetIssues.push(blockingIssue('asset-size-mismatch', `资源长度不符：期望 ${asset.sizeBytes}，实际 ${data.length}`, asset.path));
      continue;
    }
    const digest = await sha256Hex(data);
    if (digest !== asset.sha256) assetIssues.push(blockingIssue('asset-hash-mismatch', `资源哈希不符：期望 ${asset.sha256}，实际 ${digest}`, asset.path));
  }
  report.issues.push(...assetIssues);
  if (assetIssues.length > 0) return failedImport('nodera-package', report, original, assetIssues[0]!.code);
  for (const path of archive.names) {
    if (path !== DOCUMENT_ENTRY && !manifest.has(path)) report.issues.push(otherEntryIssue(path));
  }
  countInto(report, document);
  report.detectedVersion = document.formatVersion;
  return { ok: true, format: 'nodera-package', document, report, original, assets };
}
