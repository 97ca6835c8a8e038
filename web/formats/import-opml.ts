// OPML outlines to a one-sheet document: nested `outline` elements under a new document root.

import { IMPORT_EXTENSIONS } from '../model';
import type { JsonObject, Node } from '../model';
import { acceptLink } from './accept-link';
import { buildImportedDocument } from './build-imported-document';
import { runImporter } from './import-report';
import type { ImportContext, ImporterOptions, ImporterResult } from './import-report';
import { parseXml } from './parse-xml';
import type { XmlElement } from './parse-xml';
import { fileTitle } from './source-names';
import { readTextSource, singleLine } from './text-source';
import type { TextSource } from './text-source';
import { attributeNamed, childrenNamed, firstChildNamed, localName } from './xml-names';

const TITLE_ATTRIBUTES = ['text', '_text', 'title'];
const NOTE_ATTRIBUTES = ['_note', 'note'];
const LINK_ATTRIBUTES = new Set(['url', 'htmlurl', 'xmlurl']);
const MAPPED_ATTRIBUTES = new Set([...TITLE_ATTRIBUTES, ...NOTE_ATTRIBUTES, 'type', 'iscomment']);

function firstAttribute(element: XmlElement, names: readonly string[]): string | undefined {
  for (const name of names) {
    const value = attributeNamed(element, name);
    if (value !== undefined) return value;
  }
  return undefined;
}

/** Maps one outline's attributes onto its node; unmapped ones go to the node's import extension. */
function mapOutline(context: ImportContext, element: XmlElement, node: Node, path: string): void {
  const note = firstAttribute(element, NOTE_ATTRIBUTES);
  if (note) node.note = { format: 'plain', text: note };
  const kept = Object.create(null) as JsonObject;
  const keptNames: string[] = [];
  for (const name in element.attrs) {
    const local = localName(name);
    const value = element.attrs[name]!;
    if (LINK_ATTRIBUTES.has(local)) {
      const link = value.trim();
      if (link === '' || acceptLink(node, link)) continue;
      kept[name] = value;
      context.log.add(
        'content',
        'opml-link-unmapped',
        `未支持的 OPML 链接协议或格式已保留到扩展（${name}）；原件已保留`,
        'review',
        { sourcePath: `${path}/@${name}`, targetNodeId: node.id },
      );
    } else if (!MAPPED_ATTRIBUTES.has(local)) {
      kept[name] = value;
      keptNames.push(name);
    }
  }
  if (keptNames.length > 0) {
    context.log.add('info', 'opml-attr-extension', `未映射属性保留到扩展：${keptNames.join(', ')}`, 'none', {
      sourcePath: path,
      targetNodeId: node.id,
    });
  }
  if (Object.keys(kept).length > 0) node.extensions = { [IMPORT_EXTENSIONS.opml]: kept };
}

interface Frame {
  element: XmlElement;
  parent: Node;
  depth: number;
  path: string;
}

function pushOutlines(stack: Frame[], outlines: XmlElement[], parent: Node, depth: number, parentPath: string): void {
  for (let index = outlines.length - 1; index >= 0; index -= 1) {
    stack.push({ element: outlines[index]!, parent, depth, path: `${parentPath}/outline[${index}]` });
  }
}

/** Imports an OPML file as a one-sheet document under a new root. */
export function importOpml(source: TextSource, options: ImporterOptions = {}): ImporterResult {
  return runImporter('opml', options, 'opml-failed', (context) => {
    const { log, limits, ids } = context;
    const parsed = parseXml(readTextSource(context, source, 'opml-encoding-invalid'));
    if (!parsed.ok) return log.stop('opml-xml-invalid', parsed.message);
    const opml = parsed.root;
    if (localName(opml.name) !== 'opml') log.stop('opml-root-missing', `根元素为 ${opml.name}，期望 opml`);
    const version = attributeNamed(opml, 'version') ?? 'unknown';
    context.detectedVersion = version;
    const body = firstChildNamed(opml, 'body');
    if (!body) return log.stop('opml-body-missing', '缺少 body');
    const head = firstChildNamed(opml, 'head');
    const headTitle = head && firstChildNamed(head, 'title');
    const title = singleLine(headTitle?.text ?? '') || fileTitle(context.fileName) || 'OPML';
    const outlines = childrenNamed(body, 'outline');
    if (outlines.length === 0) log.stop('opml-empty', 'body 中没有 outline');

    const root: Node = { id: ids.next('node'), title, children: [] };
    const nodes: Node[] = [root];
    const stack: Frame[] = [];
    pushOutlines(stack, outlines, root, 2, '/body');
    while (stack.length > 0) {
      const { element, parent, depth, path } = stack.pop()!;
      if (depth > limits.maxDepth) log.stop('too-deep', `outline 深度超过上限 ${limits.maxDepth}`, path);
      if (nodes.length >= limits.maxNodes) log.stop('too-many-nodes', `节点数超过上限 ${limits.maxNodes}`, path);
      const node: Node = {
        id: ids.next('node'),
        title: singleLine(firstAttribute(element, TITLE_ATTRIBUTES) ?? '') || '(无标题)',
        children: [],
      };
      mapOutline(context, element, node, path);
      nodes.push(node);
      parent.children.push(node.id);
      pushOutlines(stack, childrenNamed(element, 'outline'), node, depth + 1, path);
    }
    log.add(
      'info',
      'opml-synthetic-root',
      outlines.length > 1 ? '多个顶层 outline 已置于新增文档根下' : '已保留文档根容器，使导入后的图页保持单一根节点',
      'none',
      { targetNodeId: root.id },
    );
    return buildImportedDocument(context, {
      title,
      sheetTitle: 'OPML',
      rootNodeId: root.id,
      nodes,
      relations: [],
      extensions: { [IMPORT_EXTENSIONS.opml]: { version, sourceFileName: context.fileName } },
      normalizeFailedCode: 'opml-normalize-failed',
    });
  });
}
