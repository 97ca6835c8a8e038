// What confirming an import does: a document whose id this device knows becomes a copy under new
// ids; the package's asset bytes go into the attachment store; the document is stored through the
// repository; its report is kept. The caller then opens the stored document.

import { copyWithNewIds, type ImportReport, type ImportResult } from '../../formats/index';
import { defaultIdGenerator, type Document } from '../../model/index';
import { defaultAttachmentStore, defaultKeyValueStorage, defaultRepository } from '../../persistence/index';
import { sampleDocument } from '../../samples/index';
import { keepMigrationReport } from './migration-reports';

/** The stored document's id, and a notice when its report could not be kept; or why nothing was stored. */
export type ConfirmOutcome = { ok: true; documentId: string; notice: string | null } | { ok: false; message: string };

/** The text when the document could not be stored. */
export const NOT_STORED = '导入内容目前仅在内存中，尚未保存到本机。请重试保存或导出正文恢复 JSON。';
const UNMATCHED_ASSET = '导入附件没有对应的资源描述，尚未创建文档。';
const REPORT_NOT_KEPT = '文档仍可编辑，迁移详情未能保存在本机。关闭页面前请核对本次报告。';

async function idTaken(documentId: string, openDocumentId: string | null): Promise<boolean> {
  if (documentId === openDocumentId || documentId.startsWith('sample-') || sampleDocument(documentId) !== null) return true;
  return defaultRepository().isIdTaken(documentId);
}

function remapTargets(report: ImportReport, nodeIds: Map<string, string>): ImportReport {
  return { ...report, issues: report.issues.map((issue) => (issue.targetNodeId === undefined ? issue : { ...issue, targetNodeId: nodeIds.get(issue.targetNodeId) ?? issue.targetNodeId })) };
}

/** Stores a confirmed import as a new local document. */
export async function confirmImport(result: Extract<ImportResult, { ok: true }>, openDocumentId: string | null): Promise<ConfirmOutcome> {
  let document: Document = result.document;
  let report = result.report;
  if (await idTaken(document.documentId, openDocumentId)) {
    const copy = copyWithNewIds(document, defaultIdGenerator);
    document = copy.document;
    report = remapTargets(report, copy.nodeIds);
  }
  for (const [path, bytes] of result.assets) {
    const asset = document.assets.find((candidate) => candidate.path === path || candidate.id === path);
    if (!asset) return { ok: false, message: UNMATCHED_ASSET };
    try {
      await defaultAttachmentStore().write(asset.id, asset.mimeType, bytes);
    } catch (error) {
      return { ok: false, message: `${NOT_STORED}${error instanceof Error ? `（${error.message}）` : ''}` };
    }
  }
  const saved = await defaultRepository().trySave(document);
  if (!saved.ok) return { ok: false, message: `${NOT_STORED}（${saved.error.message}）` };
  const kept = keepMigrationReport(defaultKeyValueStorage(), document.documentId, result.original.fileName, report);
  return { ok: true, documentId: document.documentId, notice: kept ? null : REPORT_NOT_KEPT };
}
