// FreeMind maps (.mm) to a one-sheet document: nested `node` elements become topics, rich content
// becomes plain text, arrow links become relations, and everything without a place in the
// document is kept in the node's import extension or named in the report.

import { IMPORT_EXTENSIONS } from '../model';
import type { JsonObject, Node, Relation } from '../model';
import { buildImportedDocument } from './build-imported-document';
import { flattenRichText } from './flatten-rich-text';
import { htmlToText } from './html-to-text';
import { runImporter } from './import-report';
import type { ImportContext, ImporterOptions, ImporterResult } from './import-report';
import { parseXml } from './parse-xml';
import type { XmlElement } from './parse-xml';
import { readTextSource } from './text-source';
import type { TextSource } from './text-source';
import { attributeNamed, childrenNamed, localName } from './xml-names';

const NOTE_HOOK = 'accessories/plugins/NodeNote.properties';
const UNMAPPED_NODE_ATTRIBUTES = new Set(['text', 'folded']);
/** Child elements a node's mapping reads; any other kind is counted as dropped. */
const READ_CHILDREN = new Set(['node', 'richcontent', 'arrowlink', 'icon', 'cloud', 'font', 'attribute']);

interface Frame {
  element: XmlElement;
  parent: Node | null;
  depth: number;
  path: string;
}

interface ArrowLink {
  from: Node;
  destination: string | undefined;
  sourcePath: string;
}

/** What the walk over the map gathers besides the nodes. */
interface MapState {
  nodes: Node[];
  ids: Map<string, Node | null>; // null once an ID is ambiguous
  arrows: ArrowLink[];
  dropped: Map<string, number>;
}

function whitespaceToBlank(text: string): string {
  return text.replace(/\s+/g, ' ').trim();
}

function countDropped(state: MapState, child: XmlElement): void {
  const local = localName(child.name);
  const kind = local === 'hook' ? `hook ${attributeNamed(child, 'name') ?? '?'}` : local;
  state.dropped.set(kind, (state.dropped.get(kind) ?? 0) + 1);
}

function attributesOf(element: XmlElement): JsonObject {
  return Object.assign(Object.create(null) as JsonObject, element.attrs);
}

/**
 * The node's title and note, from rich content, the TEXT attribute and note hooks. Answers the
 * TEXT attribute when it held HTML, which the import extension keeps (pictures in it have no
 * place in a plain title).
 */
function mapText(context: ImportContext, element: XmlElement, node: Node, path: string): string | undefined {
  const richContent = childrenNamed(element, 'richcontent');
  const titleContent = richContent.find((child) => attributeNamed(child, 'type')?.toLowerCase() === 'node');
  let title: string;
  let plainRichText = richContent.length > 0;
  let htmlText: string | undefined;
  if (titleContent) {
    title = flattenRichText(titleContent);
  } else {
    title = attributeNamed(element, 'text') ?? '';
    if (/^<html/i.test(title.trim())) {
      // An older convention keeps HTML, often not well-formed, in the TEXT attribute.
      htmlText = title;
      title = htmlToText(title);
      plainRichText = true;
    }
  }
  node.title = whitespaceToBlank(title) || '(无标题)';
  const parts: string[] = [];
  for (const child of richContent) {
    if (child === titleContent) continue;
    const text = flattenRichText(child);
    if (text) parts.push(text);
  }
  for (const hook of childrenNamed(element, 'hook')) {
    if (attributeNamed(hook, 'name') !== NOTE_HOOK) continue;
    const textChild = childrenNamed(hook, 'text')[0];
    const text = flattenRichText(textChild ?? hook);
    if (text) parts.push(text);
  }
  if (parts.length > 0) node.note = { format: 'plain', text: parts.join('\n') };
  if (plainRichText) {
    context.log.add('content', 'freemind-richcontent-plain', 'RichContent 标题与备注保留为纯文本，富文本样式已降级', 'review', {
      sourcePath: path,
      targetNodeId: node.id,
    });
  }
  return htmlText;
}

/** Icons, cloud, font, attributes, user attributes and an HTML title into the import extension, with their entries. */
function mapExtension(context: ImportContext, state: MapState, element: XmlElement, node: Node, path: string, htmlText: string | undefined): void {
  const place = { sourcePath: path, targetNodeId: node.id };
  const { log } = context;
  const extension = Object.create(null) as JsonObject;
  const icons = childrenNamed(element, 'icon');
  if (icons.length > 0) {
    extension.icons = icons.map((icon) => attributeNamed(icon, 'builtin') ?? 'unknown');
    log.add('info', 'freemind-icon-extension', '图标保留到扩展，首版不可编辑（O15）', 'none', place);
  }
  const cloud = childrenNamed(element, 'cloud')[0];
  if (cloud) {
    extension.cloud = attributesOf(cloud);
    log.add('visual', 'freemind-cloud-visual', '云边界仅作视觉近似，不进入可编辑布局', 'none', place);
  }
  const font = childrenNamed(element, 'font')[0];
  if (font) {
    extension.font = attributesOf(font);
    log.add('visual', 'freemind-font-visual', '字体信息保留到扩展，展示时使用主题回退', 'none', place);
  }
  if (attributeNamed(element, 'folded') !== undefined) {
    log.add('info', 'freemind-folded-ignored', '折叠状态不写入公开文件（O14），导入后由本地偏好决定', 'none', place);
  }
  const attributes = Object.create(null) as JsonObject;
  const keptNames: string[] = [];
  for (const name in element.attrs) {
    if (UNMAPPED_NODE_ATTRIBUTES.has(localName(name))) continue;
    attributes[name] = element.attrs[name]!;
    keptNames.push(name);
  }
  if (keptNames.length > 0) extension.attributes = attributes;
  // User data pairs written by newer editors of the format.
  const pairs = childrenNamed(element, 'attribute').map((pair) => ({
    name: attributeNamed(pair, 'name') ?? '',
    value: attributeNamed(pair, 'value') ?? '',
  }));
  if (pairs.length > 0) {
    extension.userAttributes = pairs;
    keptNames.push(...pairs.map((pair) => pair.name));
  }
  if (htmlText !== undefined) extension.htmlText = htmlText;
  if (keptNames.length > 0) log.add('info', 'freemind-attr-extension', `未映射属性保留到扩展：${keptNames.join(', ')}`, 'none', place);
  if (attributeNamed(element, 'encrypted_content') !== undefined) {
    log.add('content', 'freemind-encrypted-branch', '加密分支未导入，仅保留密文到扩展；请在原软件中解密后再导入', 'review', place);
  }
  if (Object.keys(extension).length > 0) node.extensions = { [IMPORT_EXTENSIONS.freemind]: extension };
  for (const child of element.children) {
    const local = localName(child.name);
    if (!READ_CHILDREN.has(local) && !(local === 'hook' && attributeNamed(child, 'name') === NOTE_HOOK)) countDropped(state, child);
  }
}

function mapNode(context: ImportContext, state: MapState, frame: Frame): Node {
  const { element, path } = frame;
  const node: Node = { id: context.ids.next('node'), title: '', children: [] };
  const id = attributeNamed(element, 'id');
  if (id !== undefined) state.ids.set(id, state.ids.has(id) ? null : node);
  const htmlText = mapText(context, element, node, path);
  childrenNamed(element, 'arrowlink').forEach((arrow, index) => {
    state.arrows.push({ from: node, destination: attributeNamed(arrow, 'destination'), sourcePath: `${path}/arrowlink[${index}]` });
  });
  mapExtension(context, state, element, node, path, htmlText);
  return node;
}

function mapRelations(context: ImportContext, state: MapState): Relation[] {
  const relations: Relation[] = [];
  for (const arrow of state.arrows) {
    const target = arrow.destination === undefined ? undefined : state.ids.get(arrow.destination);
    if (!target || target === arrow.from) {
      context.log.add(
        'content',
        'freemind-arrowlink-unmapped',
        'FreeMind 箭头连线端点无效或缺失，未映射为关系线；原件已保留',
        'review',
        { sourcePath: arrow.sourcePath, targetNodeId: arrow.from.id },
      );
      continue;
    }
    relations.push({ id: context.ids.next('rel'), from: arrow.from.id, to: target.id });
  }
  return relations;
}

/** Imports a FreeMind map as a one-sheet document. */
export function importFreeMind(source: TextSource, options: ImporterOptions = {}): ImporterResult {
  return runImporter('freemind', options, 'freemind-failed', (context) => {
    const { log, limits } = context;
    const parsed = parseXml(readTextSource(context, source, 'freemind-encoding-invalid'));
    if (!parsed.ok) return log.stop('freemind-xml-invalid', parsed.message);
    const map = parsed.root;
    if (localName(map.name) !== 'map') log.stop('freemind-root-missing', `根元素为 ${map.name}，期望 map`);
    const version = attributeNamed(map, 'version') ?? 'unknown';
    context.detectedVersion = version;
    const topNodes = childrenNamed(map, 'node');
    if (topNodes.length === 0) log.stop('freemind-empty', 'map 下没有 node');
    if (topNodes.length > 1) {
      log.add('content', 'freemind-multi-root', '多个顶层 node，仅导入第一个；其余写入报告', 'review', { sourcePath: '/map' });
    }
    const state: MapState = { nodes: [], ids: new Map(), arrows: [], dropped: new Map() };
    for (const child of map.children) if (localName(child.name) !== 'node') countDropped(state, child);
    const stack: Frame[] = [{ element: topNodes[0]!, parent: null, depth: 1, path: '/map/node[0]' }];
    while (stack.length > 0) {
      const frame = stack.pop()!;
      if (frame.depth > limits.maxDepth) log.stop('too-deep', `节点深度超过上限 ${limits.maxDepth}`, frame.path);
      if (state.nodes.length >= limits.maxNodes) log.stop('too-many-nodes', `节点数超过上限 ${limits.maxNodes}`, frame.path);
      const node = mapNode(context, state, frame);
      state.nodes.push(node);
      frame.parent?.children.push(node.id);
      const children = childrenNamed(frame.element, 'node');
      for (let index = children.length - 1; index >= 0; index -= 1) {
        stack.push({ element: children[index]!, parent: node, depth: frame.depth + 1, path: `${frame.path}/node[${index}]` });
      }
    }
    const relations = mapRelations(context, state);
    if (state.dropped.size > 0) {
      const kinds = [...state.dropped].map(([kind, count]) => `${kind} × ${count}`).join(', ');
      log.add('info', 'freemind-elements-dropped', `以下 FreeMind 元素没有对应内容，未导入（原件已保留）：${kinds}`, 'none', {
        sourcePath: '/map',
      });
    }
    const root = state.nodes[0]!;
    return buildImportedDocument(context, {
      title: root.title,
      sheetTitle: 'FreeMind',
      rootNodeId: root.id,
      nodes: state.nodes,
      relations,
      extensions: { [IMPORT_EXTENSIONS.freemind]: { version, sourceFileName: context.fileName, frozenFormat: 'freemind-mm' } },
      normalizeFailedCode: 'freemind-normalize-failed',
    });
  });
}
