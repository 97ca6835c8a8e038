// XMind workbooks to multi-sheet documents: the archive is opened and checked for encryption, then
// the JSON variant (content.json) or the classic variant (content.xml) is mapped.

import { IMPORT_EXTENSIONS, isPlainObject, validateDocument } from '../model';
import type { Document, Sheet } from '../model';
import { checkSourceSize, runImporter } from './import-report';
import type { ImportContext, ImporterOptions, ImporterResult } from './import-report';
import { jsonNestingLimit, parseJsonSafely } from './safe-json';
import type { ArchiveExtraction, ArchiveListing } from './archive-reader';
import type { DecodedText } from './decode-text';
import { XmindClassicVariant } from './xmind-classic-variant';
import { XmindJsonVariant } from './xmind-json-variant';
import { XmindWorkbook } from './xmind-workbook';

/** An XMind file as the importer reads it: the archive reader's listing and extraction, and the XML text decoder. */
export interface XmindSource {
  byteLength: number;
  list(): ArchiveListing;
  extract(filter: (path: string) => boolean): ArchiveExtraction;
  /** Decodes an XML entry as the pipeline decodes XML text files. */
  decodeXml(bytes: Uint8Array): DecodedText;
}

const ENCRYPTED_MESSAGE = '加密 Xmind 工作簿不在承诺矩阵中，拒绝导入（不得 silently 成功）';
const WANTED = new Set(['content.json', 'content.xml', 'manifest.json', 'meta-inf/manifest.xml']);

function isEncryptionEntry(name: string): boolean {
  const lower = name.toLowerCase();
  const last = lower.slice(lower.lastIndexOf('/') + 1);
  return last === 'encryption.xml' || last === 'encryptedstream';
}

function lenientUtf8(bytes: Uint8Array): string {
  const text = new TextDecoder('utf-8').decode(bytes);
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

/** Whether the manifests declare encrypted content. */
function manifestDeclaresEncryption(entries: Map<string, Uint8Array>, maxDepth: number): boolean {
  const xml = entries.get('meta-inf/manifest.xml');
  if (xml && /<([A-Za-z_][\w.-]*:)?encryption-data[\s/>]/i.test(lenientUtf8(xml))) return true;
  const json = entries.get('manifest.json');
  if (!json) return false;
  const parsed = parseJsonSafely(lenientUtf8(json), jsonNestingLimit(maxDepth));
  if (!parsed.ok || !isPlainObject(parsed.value)) return false;
  const manifest = parsed.value;
  if ('password-hint' in manifest || 'encryption-data' in manifest) return true;
  const files = manifest['file-entries'];
  return isPlainObject(files) && Object.values(files).some((entry) => isPlainObject(entry) && 'encryption-data' in entry);
}

/** The wanted entries by lower-case name, after the encryption checks. */
function openWorkbook(context: ImportContext, source: XmindSource): Map<string, Uint8Array> {
  const { log, limits } = context;
  checkSourceSize(log, source.byteLength, limits);
  const listing = source.list();
  if (!listing.ok) return log.stop(listing.code, listing.message);
  if (listing.encrypted || listing.names.some(isEncryptionEntry)) log.stop('xmind-encrypted', ENCRYPTED_MESSAGE);
  const extracted = source.extract((path) => WANTED.has(path.toLowerCase()) || isEncryptionEntry(path));
  if (!extracted.ok) {
    return extracted.code === 'archive-encrypted' ? log.stop('xmind-encrypted', ENCRYPTED_MESSAGE) : log.stop(extracted.code, extracted.message);
  }
  const entries = new Map<string, Uint8Array>();
  for (const entry of extracted.entries) {
    const name = entry.path.toLowerCase();
    if (!entries.has(name)) entries.set(name, entry.data);
  }
  if (manifestDeclaresEncryption(entries, limits.maxDepth)) log.stop('xmind-encrypted', ENCRYPTED_MESSAGE);
  return entries;
}

/** Imports an XMind workbook (either variant) as a multi-sheet document. */
export function importXmind(source: XmindSource, options: ImporterOptions = {}): ImporterResult {
  return runImporter('xmind', options, 'xmind-failed', (context) => {
    const { log } = context;
    const entries = openWorkbook(context, source);
    const workbook = new XmindWorkbook(context);
    const json = entries.get('content.json');
    const xml = entries.get('content.xml');
    let sheets: Sheet[];
    let variant: string;
    if (json) {
      variant = 'zen-content.json';
      context.detectedVersion = variant;
      sheets = new XmindJsonVariant(workbook).readSheets(json);
    } else if (xml) {
      variant = 'classic-content.xml';
      context.detectedVersion = variant;
      sheets = new XmindClassicVariant(workbook).readSheets(xml, source.decodeXml);
    } else {
      return log.stop('xmind-content-missing', '归档中缺少 content.json 或 content.xml；未支持的变体不得 silently 成功');
    }
    if (sheets.length === 0) log.stop('xmind-empty', '未解析到可导入的图页');
    log.add('visual', 'xmind-layout-rebuild', '布局与样式按青藤思维图主题重建，不保留原软件坐标', 'none');
    const rootTitle = sheets[0]!.nodes[0]!.title;
    const document: Document = {
      format: 'nodera',
      formatVersion: '0.1.0',
      documentId: context.ids.next('doc'),
      title: rootTitle.trim() && rootTitle !== '(无标题)' ? rootTitle : 'Xmind 导入',
      createdAt: context.at,
      updatedAt: context.at,
      sheets,
      assets: [],
      extensions: { [IMPORT_EXTENSIONS.xmind]: { detectedVersion: variant, sourceFileName: context.fileName, matrix: 't18b-subset' } },
    };
    const validation = validateDocument(document);
    if (!validation.ok) {
      for (const issue of validation.issues) log.block('FORMAT_INVALID', issue.message, issue.path);
      return null;
    }
    return document;
  });
}
