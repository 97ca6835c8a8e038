// What an export in a format leaves out of the chosen scope, as the lines the dialog lists before
// the user confirms. Attachments are the distinct asset ids the scope's topics reference.

import type { Document, Node } from '../model';
import { scopeDocument, type ExportScope } from './scope-document';

/** What a picture leaves out: pictures, notes, links and other attachments of the scope's topics. */
function visualLossLines(document: Document, topics: readonly Node[], referenced: ReadonlySet<string>): string[] {
  const mimeTypes = new Map(document.assets.map((asset) => [asset.id, asset.mimeType]));
  let images = 0;
  let others = 0;
  for (const id of referenced) {
    if (mimeTypes.get(id)?.startsWith('image/')) images += 1;
    else others += 1;
  }
  const notes = topics.filter((node) => (node.note?.text ?? '') !== '').length;
  const links = topics.reduce((sum, node) => sum + (node.links?.length ?? 0), 0);
  const lines: string[] = [];
  if (images > 0) lines.push(`${images} 个图片文件不会出现在此视觉导出中`);
  if (notes > 0) lines.push(`${notes} 个节点的备注不会出现在此视觉导出中`);
  if (links > 0) lines.push(`${links} 个节点链接不会保留为可点击链接`);
  if (others > 0) lines.push('非图片附件不会包含在此文件中');
  return lines;
}

/** The content-loss lines of exporting the scope in the format; empty when nothing is lost. */
export function exportLossLines(document: Document, format: string, scope: ExportScope): string[] {
  const scoped = scopeDocument(document, scope);
  if (!scoped.ok) return [];
  const topics = scoped.document.sheets.flatMap((sheet) => sheet.nodes);
  const referenced = new Set(topics.flatMap((node) => node.assetIds ?? []));
  const attachments = referenced.size;
  if (format === 'png' || format === 'svg' || format === 'pdf') return visualLossLines(document, topics, referenced);
  if (attachments === 0) return [];
  switch (format) {
    case 'markdown':
    case 'opml':
      return attachments > 0 ? [`${attachments} 个附件文件不会包含在文本导出中`] : [];
    case 'nodera-json':
      return attachments > 0 ? ['JSON 只保留附件描述，不包含附件字节；完整脑图备份请选择 .nodera'] : [];
    default:
      return [];
  }
}
