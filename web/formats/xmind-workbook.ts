// What both XMind variants share while mapping a workbook: the topic limits over all sheets, the
// unmapped-content entries, and per sheet its nodes, topic ids, relations and groups.

import { GROUPS_EXTENSION, LAYOUT_EXTENSION, basicDirectionOf } from '../model';
import type { Boundary, Extensions, JsonValue, LayoutSpec, Node, Relation, Sheet, Summary } from '../model';
import { acceptLink } from './accept-link';
import { boundaryShape, readRange } from './xmind-structures';
import type { ImportContext, ImportAction } from './import-report';
import { singleLine } from './text-source';

/** The labels of the kinds of unmapped content, as the report names them. */
export const XMIND_KIND_LABELS = {
  image: '图片',
  link: '链接',
  relationship: '关系线',
  boundary: '边界',
  summary: '摘要',
  'child-kind': '特殊主题分组',
  note: '备注格式或内容',
  detached: '浮动主题语义',
} as const;

/** A kind of XMind content this system has no place for. */
export type XmindKind = keyof typeof XMIND_KIND_LABELS;

/** A topic title on one line, or "(无标题)". */
export function topicTitle(title: unknown): string {
  return (typeof title === 'string' ? singleLine(title) : '') || '(无标题)';
}

function isEmptyValue(value: unknown): boolean {
  return value === undefined || value === null || (typeof value === 'string' && value.trim() === '');
}

/** Workbook-wide state: the import context and the number of topics mapped so far. */
export class XmindWorkbook {
  private topics = 0;

  constructor(readonly context: ImportContext) {}

  /** A new node for a topic at `depth` (the root is 1), after the limits over the whole workbook. */
  newNode(title: string, depth: number, path: string): Node {
    const { log, limits, ids } = this.context;
    if (depth > limits.maxDepth) log.stop('too-deep', '超过导入限额', path);
    if (this.topics >= limits.maxNodes) log.stop('too-many-nodes', '超过导入限额', path);
    this.topics += 1;
    return { id: ids.next('node'), title, children: [] };
  }

  /** Reports `value` as unmapped content of `kind`: one entry, or one per element of an array. */
  unmapped(kind: XmindKind, value: unknown, path: string, node: Node, wording: { message?: string; action?: ImportAction } = {}): void {
    if (isEmptyValue(value)) return;
    const message = wording.message ?? `${XMIND_KIND_LABELS[kind]}未映射到可编辑文档；请对照保留的 Xmind 原件复核`;
    const add = (sourcePath: string): void =>
      this.context.log.add('content', `xmind-${kind}-unmapped`, message, wording.action ?? 'review', { sourcePath, targetNodeId: node.id });
    if (Array.isArray(value)) value.forEach((item, index) => !isEmptyValue(item) && add(`${path}/${index}`));
    else add(path);
  }

  /** Offers a link value (or each element of an array) to the node; refused ones are reported. */
  offerLinks(value: unknown, path: string, node: Node): void {
    const offer = (item: unknown, itemPath: string): void => {
      if (isEmptyValue(item)) return;
      if (typeof item === 'string' && acceptLink(node, item.trim())) return;
      this.unmapped('link', item, itemPath, node);
    };
    if (Array.isArray(value)) value.forEach((item, index) => offer(item, `${path}/${index}`));
    else offer(value, path);
  }

  /** Says that the nested topics of a summary topic at `path` were dropped. */
  nestedSummaryDropped(node: Node, path: string): void {
    this.context.log.add('content', 'xmind-summary-unmapped', '摘要主题下的嵌套子主题未导入，仅保留摘要文字；请对照保留的 Xmind 原件复核', 'drop', {
      sourcePath: path,
      targetNodeId: node.id,
    });
  }

  /** Adds the info entries for markers and labels kept in the import extension. */
  keptMarkers(node: Node, path: string, markers: boolean, labels: boolean, markerMessage: string): void {
    const place = { sourcePath: path, targetNodeId: node.id };
    if (markers) this.context.log.add('info', 'xmind-marker-extension', markerMessage, 'none', place);
    if (labels) this.context.log.add('info', 'xmind-label-extension', '标签保留到扩展', 'none', place);
  }
}

/** A summary topic of a branch: where it stands, its title and whether it has topics of its own. */
export interface SummaryTopic {
  position: number;
  title: string;
  nested: boolean;
  used: boolean;
}

/** One sheet being mapped. Topic ids are remembered per sheet: relations never cross sheets. */
export class XmindSheet {
  readonly nodes: Node[] = [];
  readonly relations: Relation[] = [];
  readonly boundaries: Boundary[] = [];
  readonly summaries: Summary[] = [];
  spec: LayoutSpec | undefined;
  private readonly topicIds = new Map<string, Node | null>();

  constructor(private readonly workbook: XmindWorkbook) {}

  /** Remembers a topic's id; an id seen twice becomes ambiguous and is forgotten. */
  remember(id: unknown, node: Node): void {
    if (typeof id !== 'string') return;
    this.topicIds.set(id, this.topicIds.has(id) ? null : node);
  }

  /** Adds the node under its parent (none for the root) and applies a branch structure. */
  place(node: Node, parent: Node | null, spec: LayoutSpec | undefined): void {
    this.nodes.push(node);
    if (!parent) {
      this.spec = spec;
      return;
    }
    parent.children.push(node.id);
    if (spec) node.extensions = { ...node.extensions, [LAYOUT_EXTENSION]: { ...spec } };
  }

  /** A relation between two topics of this sheet, or an unmapped entry on `root` when the ends are not. */
  relate(end1: unknown, end2: unknown, title: unknown, path: string, value: unknown, root: Node): void {
    const from = typeof end1 === 'string' ? this.topicIds.get(end1) : undefined;
    const to = typeof end2 === 'string' ? this.topicIds.get(end2) : undefined;
    if (!from || !to || from === to) {
      this.workbook.unmapped('relationship', value, path, root);
      return;
    }
    const relation: Relation = { id: this.workbook.context.ids.next('rel'), from: from.id, to: to.id };
    const label = typeof title === 'string' ? title.trim() : '';
    if (label) relation.label = label;
    this.relations.push(relation);
  }

  /** A boundary over the attached children a range names; false when the range is not valid. */
  addBoundary(parent: Node, attached: readonly Node[], range: unknown, look: { shapeClass: unknown; color?: string; title: unknown }): boolean {
    const span = readRange(range, attached.length);
    if (!span) return false;
    const boundary: Boundary = {
      id: this.workbook.context.ids.next('bnd'),
      parentId: parent.id,
      startNodeId: attached[span[0]]!.id,
      endNodeId: attached[span[1]]!.id,
      shape: boundaryShape(look.shapeClass),
    };
    if (look.color) boundary.color = look.color;
    const title = typeof look.title === 'string' ? look.title.trim() : '';
    if (title) boundary.title = title;
    this.boundaries.push(boundary);
    return true;
  }

  /** A summary over the attached children a range names, titled by its summary topic; false when the range is not valid. */
  addSummary(parent: Node, attached: readonly Node[], range: unknown, topic: SummaryTopic): boolean {
    const span = readRange(range, attached.length);
    if (!span) return false;
    this.summaries.push({
      id: this.workbook.context.ids.next('sum'),
      parentId: parent.id,
      startNodeId: attached[span[0]]!.id,
      endNodeId: attached[span[1]]!.id,
      title: topic.title,
    });
    topic.used = true;
    return true;
  }

  /** The finished sheet. */
  toSheet(title: string): Sheet {
    const extensions: Extensions = {};
    if (this.spec) extensions[LAYOUT_EXTENSION] = { ...this.spec };
    if (this.boundaries.length > 0 || this.summaries.length > 0) {
      extensions[GROUPS_EXTENSION] = { boundaries: this.boundaries, summaries: this.summaries } as unknown as JsonValue;
    }
    const sheet: Sheet = {
      id: this.workbook.context.ids.next('sheet'),
      title,
      rootNodeId: this.nodes[0]!.id,
      layout: { type: 'mindmap', direction: this.spec ? basicDirectionOf(this.spec.direction) : 'right' },
      nodes: this.nodes,
      relations: this.relations,
    };
    if (Object.keys(extensions).length > 0) sheet.extensions = extensions;
    return sheet;
  }
}
