// The classic variant of XMind workbooks (content.xml): `sheet` and `topic` elements.

import { IMPORT_EXTENSIONS } from '../model';
import type { JsonObject, Node, Sheet } from '../model';
import { flattenRichText } from './flatten-rich-text';
import type { ImportContext } from './import-report';
import { parseXml } from './parse-xml';
import type { XmlElement } from './parse-xml';
import { singleLine } from './text-source';
import type { DecodedText } from './decode-text';
import { attributeNamed, childrenNamed, firstChildNamed, localName } from './xml-names';
import { topicTitle, XmindSheet } from './xmind-workbook';
import type { SummaryTopic, XmindWorkbook } from './xmind-workbook';
import { structureSpec } from './xmind-structures';

const LINK_ATTRIBUTES = new Set(['href', 'hyperlink', 'link']);
/** Parts of a topic handled on their own, skipped when looking for unmapped parts. */
const HANDLED = new Set(['topic', 'children', 'boundaries', 'summaries']);

/** Elements in document order whose local name is `local`, at any depth below `root` (and `root` itself). */
function descendantsNamed(root: XmlElement, local: string, stopAtFirst = false): XmlElement[] {
  const found: XmlElement[] = [];
  const stack = [root];
  while (stack.length > 0) {
    const element = stack.pop()!;
    if (localName(element.name) === local) {
      found.push(element);
      if (stopAtFirst) break;
    }
    for (let index = element.children.length - 1; index >= 0; index -= 1) stack.push(element.children[index]!);
  }
  return found;
}

function titleOf(element: XmlElement): string {
  const child = firstChildNamed(element, 'title');
  return child ? flattenRichText(child) : (attributeNamed(element, 'title') ?? '');
}

/** The element itself when it is a topic, else its first topic child. */
function asTopic(element: XmlElement): XmlElement | undefined {
  return localName(element.name) === 'topic' ? element : firstChildNamed(element, 'topic');
}

interface TopicFrame {
  element: XmlElement;
  parent: Node | null;
  depth: number;
  path: string;
  attached: Node[] | null;
}

interface ExitFrame {
  exit: true;
  element: XmlElement;
  node: Node;
  depth: number;
  path: string;
  attached: Node[];
  /** How many children the topic has taken so far, for the numbering of their paths. */
  taken: number;
}

/** Maps one classic workbook's sheets. */
export class XmindClassicVariant {
  constructor(private readonly workbook: XmindWorkbook) {}

  private get context(): ImportContext {
    return this.workbook.context;
  }

  /** Decodes and parses content.xml and maps every sheet. */
  readSheets(bytes: Uint8Array, decodeXml: (bytes: Uint8Array) => DecodedText): Sheet[] {
    const { log } = this.context;
    const decoded = decodeXml(bytes);
    if (!decoded.ok) return log.stop('xmind-xml-invalid', decoded.message, 'content.xml');
    if (decoded.fallback) {
      log.add('info', 'encoding-fallback', `content.xml 已按 ${decoded.encoding} 兼容编码读取；请核对字符`, 'none', { sourcePath: 'content.xml' });
    }
    const parsed = parseXml(decoded.text);
    if (!parsed.ok) return log.stop('xmind-xml-invalid', parsed.message, 'content.xml');
    const sheetElements = descendantsNamed(parsed.root, 'sheet');
    if (sheetElements.length === 0) {
      const topic = descendantsNamed(parsed.root, 'topic', true)[0];
      if (!topic) return log.stop('xmind-classic-empty', 'content.xml 没有 sheet/topic', 'content.xml');
      const sheet = new XmindSheet(this.workbook);
      this.mapTopics(sheet, topic, 'content.xml/topic');
      return [sheet.toSheet('Sheet')];
    }
    return sheetElements.map((element, index) => this.readSheet(element, index));
  }

  private readSheet(element: XmlElement, index: number): Sheet {
    const path = `content.xml/sheet[${index}]`;
    const topic = element.children.find((child) => child.name === 'topic') ?? firstChildNamed(element, 'topic');
    if (!topic) return this.context.log.stop('xmind-classic-empty', `sheet[${index}] 缺少 topic`, path);
    const sheet = new XmindSheet(this.workbook);
    this.mapTopics(sheet, topic, `${path}/topic`);
    const root = sheet.nodes[0]!;
    this.unmappedParts(element, path, root, new Set([topic, ...childrenNamed(element, 'relationships'), ...childrenNamed(element, 'title')]));
    childrenNamed(element, 'relationships').forEach((group, groupIndex) => {
      childrenNamed(group, 'relationship').forEach((relationship, position) => {
        const end1 = attributeNamed(relationship, 'end1') ?? attributeNamed(relationship, 'end1-id');
        const end2 = attributeNamed(relationship, 'end2') ?? attributeNamed(relationship, 'end2-id');
        const relPath = `${path}/relationships[${groupIndex}]/relationship[${position}]`;
        sheet.relate(end1, end2, titleOf(relationship), relPath, relationship.name, root);
      });
    });
    return sheet.toSheet(singleLine(titleOf(element)) || `Sheet ${index + 1}`);
  }

  /**
   * Reports pictures and relationships found below `element` (outside its handled parts and the
   * elements in `skip`), and offers its link attributes to `node`.
   */
  private unmappedParts(element: XmlElement, path: string, node: Node, skip: ReadonlySet<XmlElement> = new Set()): void {
    const stack: { element: XmlElement; path: string }[] = [{ element, path }];
    while (stack.length > 0) {
      const current = stack.pop()!;
      const local = localName(current.element.name);
      const isImage = local === 'img' || local === 'image';
      if (current.element !== element) {
        if (isImage) this.workbook.unmapped('image', local, current.path, node);
        if (local === 'relationship') this.workbook.unmapped('relationship', local, current.path, node);
      }
      if (!isImage) {
        for (const name in current.element.attrs) {
          if (LINK_ATTRIBUTES.has(localName(name))) this.workbook.offerLinks(current.element.attrs[name], `${current.path}/@${name}`, node);
        }
      }
      const counts = new Map<string, number>();
      const children = current.element.children.map((child) => {
        const childLocal = localName(child.name);
        const position = counts.get(childLocal) ?? 0;
        counts.set(childLocal, position + 1);
        return { element: child, path: `${current.path}/${childLocal}[${position}]`, local: childLocal };
      });
      for (let index = children.length - 1; index >= 0; index -= 1) {
        const child = children[index]!;
        if (HANDLED.has(child.local) || skip.has(child.element)) continue;
        stack.push(child);
      }
    }
  }

  private mapTopics(sheet: XmindSheet, rootTopic: XmlElement, rootPath: string): void {
    const stack: (TopicFrame | ExitFrame)[] = [{ element: rootTopic, parent: null, depth: 1, path: rootPath, attached: null }];
    while (stack.length > 0) {
      const frame = stack.pop()!;
      if ('exit' in frame) {
        this.finishTopic(sheet, frame, stack);
        continue;
      }
      const { element, path } = frame;
      const node = this.workbook.newNode(topicTitle(titleOf(element)), frame.depth, path);
      sheet.remember(attributeNamed(element, 'id'), node);
      this.mapContent(element, node, path);
      sheet.place(node, frame.parent, structureSpec(attributeNamed(element, 'structure-class')));
      frame.attached?.push(node);
      const attachedTopics = this.attachedTopics(element);
      const exit: ExitFrame = { exit: true, element, node, depth: frame.depth, path, attached: [], taken: attachedTopics.length };
      stack.push(exit);
      for (let index = attachedTopics.length - 1; index >= 0; index -= 1) {
        stack.push({ element: attachedTopics[index]!, parent: node, depth: frame.depth + 1, path: `${path}/topic[${index}]`, attached: exit.attached });
      }
    }
  }

  /** The topic groups of a topic's `children`. */
  private groups(element: XmlElement): XmlElement[] {
    return childrenNamed(element, 'children').flatMap((children) => childrenNamed(children, 'topics'));
  }

  /** Topics of attached groups (or groups without a type), then topics placed directly in the topic. */
  private attachedTopics(element: XmlElement): XmlElement[] {
    const grouped = this.groups(element)
      .filter((group) => {
        const type = attributeNamed(group, 'type');
        return type === undefined || type === 'attached';
      })
      .flatMap((group) => group.children.map(asTopic).filter((topic): topic is XmlElement => topic !== undefined));
    return [...grouped, ...childrenNamed(element, 'topic')];
  }

  private mapContent(element: XmlElement, node: Node, path: string): void {
    const notes = firstChildNamed(element, 'notes');
    if (notes) {
      const plain = firstChildNamed(notes, 'plain');
      const html = firstChildNamed(notes, 'html');
      const text = (plain && flattenRichText(plain)) || (html && flattenRichText(html)) || flattenRichText(notes);
      if (text) node.note = { format: 'plain', text };
      if (html) {
        this.workbook.unmapped('note', 'html', `${path}/notes/html`, node, { message: '备注以纯文本导入，HTML 格式不保留；原件已保留' });
      }
    }
    const markers = childrenNamed(element, 'marker-refs').flatMap((refs) =>
      childrenNamed(refs, 'marker-ref').map((ref) => Object.assign(Object.create(null) as JsonObject, ref.attrs)),
    );
    const labels = childrenNamed(element, 'labels')
      .flatMap((group) => childrenNamed(group, 'label').map((label) => flattenRichText(label)))
      .filter((label) => label !== '');
    const extension: JsonObject = {};
    if (markers.length > 0) extension.markers = markers;
    if (labels.length > 0) extension.labels = labels;
    if (markers.length > 0 || labels.length > 0) node.extensions = { [IMPORT_EXTENSIONS.xmind]: extension };
    this.workbook.keptMarkers(node, path, markers.length > 0, labels.length > 0, '标记保留到扩展');
    this.unmappedParts(element, path, node);
  }

  /** After the attached children: boundaries, summaries, then other groups' topics as ordinary children. */
  private finishTopic(sheet: XmindSheet, frame: ExitFrame, stack: (TopicFrame | ExitFrame)[]): void {
    const { element, node, path, attached } = frame;
    childrenNamed(element, 'boundaries').forEach((group, groupIndex) => {
      childrenNamed(group, 'boundary').forEach((boundary, position) => {
        const look = { shapeClass: attributeNamed(boundary, 'shape-class'), title: titleOf(boundary) };
        if (!sheet.addBoundary(node, attached, attributeNamed(boundary, 'range'), look)) {
          this.workbook.unmapped('boundary', 'boundary', `${path}/boundaries[${groupIndex}]/boundary[${position}]`, node, { action: 'drop' });
        }
      });
    });
    const groups = this.groups(element);
    const summaryTopics = new Map<string, SummaryTopic>();
    const summaryElements = new Map<SummaryTopic, XmlElement>();
    for (const group of groups.filter((candidate) => attributeNamed(candidate, 'type') === 'summary')) {
      childrenNamed(group, 'topic').forEach((topic, position) => {
        const id = attributeNamed(topic, 'id');
        if (!id) return;
        const entry: SummaryTopic = {
          position,
          title: topicTitle(titleOf(topic)),
          nested: firstChildNamed(topic, 'children') !== undefined || firstChildNamed(topic, 'topic') !== undefined,
          used: false,
        };
        summaryTopics.set(id, entry);
        summaryElements.set(entry, topic);
      });
    }
    childrenNamed(element, 'summaries').forEach((group, groupIndex) => {
      childrenNamed(group, 'summary').forEach((summary, position) => {
        const topicId = attributeNamed(summary, 'topic-id') ?? attributeNamed(summary, 'topicid');
        const topic = topicId === undefined ? undefined : summaryTopics.get(topicId);
        if (!topic || !sheet.addSummary(node, attached, attributeNamed(summary, 'range'), topic)) {
          this.workbook.unmapped('summary', 'summary', `${path}/summaries[${groupIndex}]/summary[${position}]`, node, { action: 'drop' });
          return;
        }
        if (topic.nested) this.workbook.nestedSummaryDropped(node, `${path}/children/topics[type=summary]/topic[${topic.position}]/children`);
      });
    });
    // Topics of summary groups not used by a summary, and of any other group, become ordinary children.
    const extra: XmlElement[] = [];
    for (const group of groups) {
      const type = attributeNamed(group, 'type');
      if (type === undefined || type === 'attached') continue;
      const topics = childrenNamed(group, 'topic');
      const left =
        type === 'summary'
          ? topics.filter((topic) => {
              const id = attributeNamed(topic, 'id');
              const entry = id === undefined ? undefined : summaryTopics.get(id);
              return !(entry?.used && summaryElements.get(entry) === topic);
            })
          : topics;
      if (left.length === 0) continue;
      const groupPath = `${path}/children/topics[type=${type}]`;
      if (type === 'summary') {
        this.workbook.unmapped('summary', type, groupPath, node, { message: '未关联到有效概要范围的摘要主题按普通子节点导入；请对照保留的 Xmind 原件复核' });
      } else {
        this.workbook.unmapped('detached', type, groupPath, node, { message: '主题文字按普通子节点导入；原分组语义未映射，原件已保留' });
      }
      extra.push(...left);
    }
    for (let index = extra.length - 1; index >= 0; index -= 1) {
      stack.push({ element: extra[index]!, parent: node, depth: frame.depth + 1, path: `${path}/topic[${frame.taken + index}]`, attached: null });
    }
  }
}
