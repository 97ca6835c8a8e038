// The JSON variant of XMind workbooks (content.json): sheets of nested topic objects.

import { IMPORT_EXTENSIONS, isPlainObject, isWellFormedText } from '../model';
import type { JsonObject, JsonValue, Node, Sheet } from '../model';
import { htmlToText } from './html-to-text';
import type { ImportContext } from './import-report';
import { jsonNestingLimit, parseJsonSafely } from './safe-json';
import { singleLine } from './text-source';
import { topicTitle, XmindSheet } from './xmind-workbook';
import type { SummaryTopic, XmindWorkbook } from './xmind-workbook';
import { structureSpec } from './xmind-structures';

type JsonRecord = Record<string, unknown>;

const TOPIC_INVALID = '主题必须是对象，title 必须为文本，children 必须为对象';
const COLOR = /^#[0-9a-fA-F]{6}$/;
const LINK_FIELDS = ['href', 'hyperlink', 'link', 'links'];
const CHILD_LISTS = ['attached', 'detached'];
const SHEET_PARTS = ['image', 'images', 'boundary', 'summary'];
const TOPIC_PARTS = ['image', 'images', 'relationship', 'relationships', 'boundary', 'summary'];
/** The kind each unmapped member is reported as. */
const PART_KINDS = {
  image: 'image',
  images: 'image',
  relationship: 'relationship',
  relationships: 'relationship',
  boundary: 'boundary',
  summary: 'summary',
} as const;

function escapePointer(key: string): string {
  return key.replace(/~/g, '~0').replace(/\//g, '~1');
}

/** The JSON Pointer of the first string or key with an unpaired surrogate, or null. */
function firstUnpairedSurrogate(value: unknown): string | null {
  const stack: { value: unknown; path: string }[] = [{ value, path: '' }];
  while (stack.length > 0) {
    const { value: current, path } = stack.pop()!;
    if (typeof current === 'string') {
      if (!isWellFormedText(current)) return path;
    } else if (Array.isArray(current)) {
      for (let index = current.length - 1; index >= 0; index -= 1) stack.push({ value: current[index], path: `${path}/${index}` });
    } else if (current !== null && typeof current === 'object') {
      const keys = Object.keys(current);
      for (let index = keys.length - 1; index >= 0; index -= 1) {
        const key = keys[index]!;
        const childPath = `${path}/${escapePointer(key)}`;
        if (!isWellFormedText(key)) return childPath;
        stack.push({ value: (current as JsonRecord)[key], path: childPath });
      }
    }
  }
  return null;
}

function hasOtherChildren(children: unknown): boolean {
  if (!isPlainObject(children)) return false;
  for (const kind in children) if (kind !== 'attached') return true;
  return false;
}

function isNonEmpty(value: unknown): boolean {
  if (Array.isArray(value)) return value.length > 0;
  if (isPlainObject(value)) return Object.keys(value).length > 0;
  return typeof value === 'string' && value.trim() !== '';
}

function nonBlank(value: unknown): string | undefined {
  return typeof value === 'string' && value.trim() !== '' ? value : undefined;
}

/** The plain text of a topic's notes, and whether it came from a usable `plain` member. */
function noteText(notes: JsonRecord): { text: string; fromPlain: boolean } {
  const plain = notes.plain;
  const plainText = nonBlank(plain) ?? (isPlainObject(plain) ? nonBlank(plain.content) : undefined);
  if (plainText !== undefined) return { text: plainText.trim(), fromPlain: true };
  const ops = isPlainObject(notes.ops) ? notes.ops.ops : undefined;
  if (Array.isArray(ops)) {
    const text = ops.map((op) => (isPlainObject(op) && typeof op.insert === 'string' ? op.insert : '')).join('');
    if (text.trim()) return { text: text.trim(), fromPlain: false };
  }
  const html = isPlainObject(notes.realHTML) ? notes.realHTML.content : undefined;
  return { text: typeof html === 'string' ? htmlToText(html) : '', fromPlain: false };
}

interface TopicFrame {
  topic: unknown;
  parent: Node | null;
  depth: number;
  path: string;
  /** Where the parent collects its attached children, for ranges. */
  attached: Node[] | null;
}

interface ExitFrame {
  exit: true;
  topic: JsonRecord;
  node: Node;
  depth: number;
  path: string;
  attached: Node[];
}

/** Maps one JSON-variant workbook's sheets. */
export class XmindJsonVariant {
  constructor(private readonly workbook: XmindWorkbook) {}

  private get context(): ImportContext {
    return this.workbook.context;
  }

  /** Parses content.json and maps every sheet. */
  readSheets(bytes: Uint8Array): Sheet[] {
    const { log, limits } = this.context;
    let text: string;
    try {
      text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch {
      return log.stop('xmind-json-invalid', 'content.json 不是有效的 UTF-8 编码', 'content.json');
    }
    const parsed = parseJsonSafely(text, jsonNestingLimit(limits.maxDepth));
    if (!parsed.ok) return log.stop('xmind-json-invalid', parsed.message, `content.json${parsed.path === '/' ? '' : parsed.path}`);
    // Strict UTF-8 never decodes to a lone surrogate: only an escape such as \uD800 can make one.
    const surrogate = /\\u[dD][89a-fA-F]/.test(text) ? firstUnpairedSurrogate(parsed.value) : null;
    if (surrogate !== null) {
      const message = 'content.json 含未配对的 UTF-16 代理字符；请保留原文件并修复后再导入';
      return log.stop('xmind-zen-invalid', message, `content.json${surrogate}`, 'xmind-json-invalid');
    }
    const value = parsed.value;
    const isList = Array.isArray(value);
    const sheets = isList ? value : isPlainObject(value) ? value.sheets : undefined;
    if (!Array.isArray(sheets) || sheets.length === 0) return log.stop('xmind-zen-empty', 'content.json 没有 sheet', 'content.json');
    return sheets.map((sheet, index) => this.readSheet(sheet, isList ? `content.json/${index}` : `content.json/sheets/${index}`, index));
  }

  private readSheet(value: unknown, path: string, index: number): Sheet {
    if (!isPlainObject(value) || (value.title !== undefined && typeof value.title !== 'string') || !isPlainObject(value.rootTopic)) {
      return this.context.log.stop('xmind-zen-invalid', 'Xmind sheet 必须是对象，title 必须为文本且包含 rootTopic 对象', path);
    }
    const sheet = new XmindSheet(this.workbook);
    this.mapTopics(sheet, value.rootTopic, `${path}/rootTopic`);
    const root = sheet.nodes[0]!;
    const relationships = value.relationships;
    if (Array.isArray(relationships)) {
      relationships.forEach((relationship, position) => {
        const relPath = `${path}/relationships/${position}`;
        const record = isPlainObject(relationship) ? relationship : {};
        sheet.relate(record.end1Id, record.end2Id, record.title, relPath, relationship, root);
      });
    } else {
      this.workbook.unmapped('relationship', relationships, `${path}/relationships`, root);
    }
    this.unmappedParts(value, path, root, SHEET_PARTS);
    return sheet.toSheet((typeof value.title === 'string' ? singleLine(value.title) : '') || `Sheet ${index + 1}`);
  }

  /** Reports the listed members as unmapped and offers the link fields. */
  private unmappedParts(record: JsonRecord, path: string, node: Node, keys: readonly string[]): void {
    for (const key of keys) {
      if (record[key] !== undefined) this.workbook.unmapped(PART_KINDS[key as keyof typeof PART_KINDS], record[key], `${path}/${key}`, node);
    }
    for (const key of LINK_FIELDS) if (record[key] !== undefined) this.workbook.offerLinks(record[key], `${path}/${key}`, node);
  }

  private mapTopics(sheet: XmindSheet, rootTopic: unknown, rootPath: string): void {
    const stack: (TopicFrame | ExitFrame)[] = [{ topic: rootTopic, parent: null, depth: 1, path: rootPath, attached: null }];
    while (stack.length > 0) {
      const frame = stack.pop()!;
      if ('exit' in frame) {
        this.finishTopic(sheet, frame, stack);
        continue;
      }
      const { topic, path } = frame;
      const children = isPlainObject(topic) ? topic.children : undefined;
      if (!isPlainObject(topic) || (topic.title !== undefined && typeof topic.title !== 'string') || (children !== undefined && !isPlainObject(children))) {
        return this.context.log.stop('xmind-zen-invalid', TOPIC_INVALID, path);
      }
      for (const kind of CHILD_LISTS) {
        if (isPlainObject(children) && children[kind] !== undefined && !Array.isArray(children[kind])) {
          this.context.log.stop('xmind-zen-invalid', '子主题集合必须为数组', `${path}/children/${kind}`);
        }
      }
      const node = this.workbook.newNode(topicTitle(topic.title), frame.depth, path);
      sheet.remember(topic.id, node);
      this.mapContent(topic, node, path);
      sheet.place(node, frame.parent, structureSpec(topic.structureClass));
      frame.attached?.push(node);
      // Only a topic with groups or other kinds of children has work left after its attached children.
      const finishes = topic.boundaries !== undefined || topic.summaries !== undefined || hasOtherChildren(children);
      const attached: Node[] | null = finishes ? [] : null;
      if (attached) stack.push({ exit: true, topic, node, depth: frame.depth, path, attached });
      const list = isPlainObject(children) && Array.isArray(children.attached) ? children.attached : [];
      for (let index = list.length - 1; index >= 0; index -= 1) {
        stack.push({ topic: list[index], parent: node, depth: frame.depth + 1, path: `${path}/children/attached/${index}`, attached });
      }
    }
  }

  /** Title aside: note, markers, labels and the parts without a place. */
  private mapContent(topic: JsonRecord, node: Node, path: string): void {
    const notes = topic.notes;
    if (isPlainObject(notes)) {
      const { text, fromPlain } = noteText(notes);
      if (text) node.note = { format: 'plain', text };
      for (const key of Object.keys(notes)) {
        if (fromPlain && key === 'plain') continue;
        this.workbook.unmapped('note', notes[key], `${path}/notes/${escapePointer(key)}`, node);
      }
    } else {
      this.workbook.unmapped('note', notes, `${path}/notes`, node);
    }
    const markers = isNonEmpty(topic.markers);
    const labels = isNonEmpty(topic.labels);
    if (markers || labels) {
      const extension: JsonObject = {};
      if (markers) extension.markers = topic.markers as JsonValue;
      if (labels) extension.labels = topic.labels as JsonValue;
      node.extensions = { [IMPORT_EXTENSIONS.xmind]: extension };
      this.workbook.keptMarkers(node, path, markers, labels, '标记保留到扩展，首版不可编辑');
    }
    this.unmappedParts(topic, path, node, TOPIC_PARTS);
  }

  /** After a topic's attached children: boundaries, summaries, other child kinds, detached topics. */
  private finishTopic(sheet: XmindSheet, frame: ExitFrame, stack: (TopicFrame | ExitFrame)[]): void {
    const { topic, node, path, attached } = frame;
    const children = isPlainObject(topic.children) ? topic.children : {};
    const boundaries = topic.boundaries;
    if (Array.isArray(boundaries)) {
      boundaries.forEach((boundary, index) => {
        const style = isPlainObject(boundary) && isPlainObject(boundary.style) && isPlainObject(boundary.style.properties) ? boundary.style.properties : {};
        const color = [style['line-color'], style.strokeColor, style['svg:stroke']].find((value) => typeof value === 'string' && COLOR.test(value));
        const look = { shapeClass: style['shape-class'], color: color as string | undefined, title: isPlainObject(boundary) ? boundary.title : undefined };
        if (!isPlainObject(boundary) || !sheet.addBoundary(node, attached, boundary.range, look)) {
          this.workbook.unmapped('boundary', boundary, `${path}/boundaries/${index}`, node, { action: 'drop' });
        }
      });
    } else {
      this.workbook.unmapped('boundary', boundaries, `${path}/boundaries`, node);
    }
    const summaryList = Array.isArray(children.summary) ? children.summary : [];
    const summaryTopics = new Map<string, SummaryTopic>();
    summaryList.forEach((entry, position) => {
      if (!isPlainObject(entry) || typeof entry.id !== 'string' || entry.id === '') return;
      const nested = isPlainObject(entry.children) && Object.values(entry.children).some((value) => Array.isArray(value) && value.length > 0);
      summaryTopics.set(entry.id, { position, title: topicTitle(entry.title), nested, used: false });
    });
    const summaries = topic.summaries;
    if (Array.isArray(summaries)) {
      summaries.forEach((summary, index) => {
        const summaryTopic = isPlainObject(summary) && typeof summary.topicId === 'string' ? summaryTopics.get(summary.topicId) : undefined;
        if (!summaryTopic || !isPlainObject(summary) || !sheet.addSummary(node, attached, summary.range, summaryTopic)) {
          this.workbook.unmapped('summary', summary, `${path}/summaries/${index}`, node, { action: 'drop' });
          return;
        }
        if (summaryTopic.nested) this.workbook.nestedSummaryDropped(node, `${path}/children/summary/${summaryTopic.position}/children`);
      });
    } else {
      this.workbook.unmapped('summary', summaries, `${path}/summaries`, node);
    }
    summaryList.forEach((entry, position) => {
      const known = isPlainObject(entry) && typeof entry.id === 'string' ? summaryTopics.get(entry.id) : undefined;
      if (known?.used && known.position === position) return;
      this.workbook.unmapped('summary', entry, `${path}/children/summary/${position}`, node, { action: 'drop' });
    });
    for (const kind of Object.keys(children)) {
      if (kind === 'attached' || kind === 'detached' || kind === 'summary') continue;
      this.workbook.unmapped('child-kind', children[kind], `${path}/children/${escapePointer(kind)}`, node);
    }
    const detached = Array.isArray(children.detached) ? children.detached : [];
    if (detached.length === 0) return;
    this.context.log.add('content', 'xmind-detached-as-children', 'detached 主题按子节点导入，浮动语义丢失', 'review', {
      sourcePath: `${path}/children/detached`,
      targetNodeId: node.id,
    });
    for (let index = detached.length - 1; index >= 0; index -= 1) {
      stack.push({ topic: detached[index], parent: node, depth: frame.depth + 1, path: `${path}/children/detached/${index}`, attached: null });
    }
  }
}
