// "导出备份": a stored document's full copy (the package with the attachments this window has),
// offered before it is deleted. A backup must read back through restore, which keeps the import
// limits (50 MiB, 20,000 topics, 256 levels), so the package is read back here first and one that
// restore would refuse is not saved as a backup at all.

import { deliverExport } from '../../export/index';
import { IMPORT_LIMITS, readPackage } from '../../formats/index';
import type { DocumentRepository } from '../../persistence/index';
import { exportDeliveryTarget } from '../editing/export-delivery';
import { packageCopy } from '../workspace/recovery-exports';

/** The texts of a backup's outcomes. */
export const BACKUP_MESSAGES = {
  saved: '脑图备份已保存。演说与 AI 资料需另行处理，原文档尚未删除。',
  cancelled: '备份保存已取消，原文档未删除。',
  failed: '脑图备份未能保存，请重试',
} as const;

/** The line of a backup that restore would refuse, with why. */
export function unrestorableText(reason: string): string {
  return `备份超出恢复上限，未保存：${reason}。原文档未删除。`;
}

/** How a backup ended: the line to show, and whether it reports a failure. */
export interface BackupOutcome {
  failed: boolean;
  line: string;
}

const fine = (line: string): BackupOutcome => ({ failed: false, line });
const failure = (line: string): BackupOutcome => ({ failed: true, line });

/** Backs up the stored document `documentId`. */
export async function backUpDocument(repository: DocumentRepository, documentId: string): Promise<BackupOutcome> {
  try {
    const source = await repository.load(documentId);
    if (!source) return failure(BACKUP_MESSAGES.failed);
    const built = await packageCopy(source);
    if (!built.ok) return failure(BACKUP_MESSAGES.failed);
    if (built.file.bytes.length > IMPORT_LIMITS.maxSourceBytes) return failure(unrestorableText('文件超过 50 MiB'));
    const readBack = await readPackage(built.file.bytes);
    if (!readBack.ok) return failure(unrestorableText(readBack.report.issues.find((issue) => issue.severity === 'blocking')?.message ?? '备份无法读回'));
    const outcome = await deliverExport(built.file, exportDeliveryTarget());
    if (outcome === 'cancelled') return fine(BACKUP_MESSAGES.cancelled);
    return outcome === 'failed' ? failure(BACKUP_MESSAGES.failed) : fine(BACKUP_MESSAGES.saved);
  } catch {
    return failure(BACKUP_MESSAGES.failed);
  }
}
