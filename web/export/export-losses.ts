// What an export in a format leaves out of the chosen scope, as the lines the dialog lists before
// the user confirms. Attachments are the distinct asset ids the scope's topics reference.

import type { Document } from '../model';
import { scopeDocument, type ExportScope } from './scope-document';

/** The content-loss lines of exporting the scope in the format; empty when nothing is lost. */
export function exportLossLines(document: Document, format: string, scope: ExportScope): string[] {
  const scoped = scopeDocument(document, scope);
  if (!scoped.ok) return [];
  const attachments = new Set(scoped.document.sheets.flatMap((sheet) => sheet.nodes.flatMap((node) => node.assetIds ?? []))).size;
  if (attachments === 0) return [];
  switch (format) {
    case 'markdown':
    case 'opml':
      return [`${attachments} 个附件文件不会包含在文本导出中`];
    case 'nodera-json':
      return ['JSON 只保留附件描述，不包含附件字节；完整脑图备份请选择 .nodera'];
    default:
      return [];
  }
}
