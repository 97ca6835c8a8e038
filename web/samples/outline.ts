// Builds sample sheets from compact outlines so that the sample maps read as text.

import type { Document, LayoutSpec, Node, Relation, Sheet, SheetGroups } from '../model/index';
import { basicDirectionOf } from '../model/index';

/** A topic: its title, optional extra fields, and its children. */
export interface OutlineTopic {
  t: string;
  id?: string;
  note?: string;
  style?: Node['style'];
  assetIds?: string[];
  links?: Node['links'];
  extensions?: Node['extensions'];
  c?: OutlineTopic[];
}

/** Relations and groups a sample sheet carries besides its topics. */
export interface SheetExtras {
  relations?: Relation[];
  groups?: SheetGroups;
}

/** A sheet in the given structure and direction, topics numbered under `prefix` unless they carry their own id. */
export function outlineSheet(prefix: string, title: string, layout: LayoutSpec, root: OutlineTopic, extras: SheetExtras = {}): Sheet {
  const nodes: Node[] = [];
  let counter = 0;
  const idOf = new Map<OutlineTopic, string>();
  const assign = (topic: OutlineTopic) => {
    let id = idOf.get(topic);
    if (id === undefined) {
      id = topic.id ?? `${prefix}-${counter++}`;
      idOf.set(topic, id);
    }
    return id;
  };
  const stack: OutlineTopic[] = [root];
  while (stack.length > 0) {
    const topic = stack.pop()!;
    const node: Node = { id: assign(topic), title: topic.t, children: (topic.c ?? []).map(assign) };
    if (topic.note !== undefined) node.note = { format: 'markdown', text: topic.note };
    if (topic.style) node.style = topic.style;
    if (topic.assetIds) node.assetIds = topic.assetIds;
    if (topic.links) node.links = topic.links;
    if (topic.extensions) node.extensions = topic.extensions;
    nodes.push(node);
    const children = topic.c ?? [];
    for (let i = children.length - 1; i >= 0; i--) stack.push(children[i]!);
  }
  const sheet: Sheet = {
    id: `${prefix}-sheet`,
    title,
    rootNodeId: nodes[0]!.id,
    layout: { type: 'mindmap', direction: basicDirectionOf(layout.direction) },
    nodes,
    relations: extras.relations ?? [],
    extensions: { 'org.nodera.layout': { structure: layout.structure, direction: layout.direction } },
  };
  if (extras.groups) {
    sheet.extensions!['org.nodera.groups'] = {
      boundaries: extras.groups.boundaries.map((b) => ({ ...b })),
      summaries: extras.groups.summaries.map((s) => ({ ...s })),
    };
  }
  return sheet;
}

const SAMPLE_TIME = '2026-01-05T08:00:00.000Z';

/** A portable document around these sheets, stamped with the samples' fixed time. */
export function sampleDocument(documentId: string, title: string, sheets: Sheet[], extra: Partial<Document> = {}): Document {
  return {
    format: 'nodera',
    formatVersion: '0.1.0',
    documentId,
    title,
    createdAt: SAMPLE_TIME,
    updatedAt: SAMPLE_TIME,
    sheets,
    assets: [],
    ...extra,
  };
}
