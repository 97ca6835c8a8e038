// Markdown text to a one-sheet document, read either as a tree of headings or as a nested list;
// everything else becomes note text of the topic it follows.

import { IMPORT_EXTENSIONS } from '../model';
import type { JsonObject, Node } from '../model';
import { buildImportedDocument } from './build-imported-document';
import { runImporter } from './import-report';
import type { ImportContext, ImporterOptions, ImporterResult } from './import-report';
import {
  HEADING_LINE,
  HEADING_WITH_TEXT,
  LIST_LINE,
  fenceLines,
  indentWidth,
  readFrontMatter,
  removeIndent,
  unescapeMarkdown,
} from './markdown-lines';
import type { FrontMatter } from './markdown-lines';
import { fileTitle } from './source-names';
import { readTextSource, singleLine } from './text-source';
import type { TextSource } from './text-source';

/** How Markdown becomes a tree: by headings or by list items. */
export type MarkdownMode = 'headings' | 'list';

/** What a caller may tell the Markdown importer beyond the common options. */
export interface MarkdownImportOptions extends ImporterOptions {
  mode?: MarkdownMode | 'auto';
}

/** The Markdown importer's answer, telling the mode it read the text in. */
export type MarkdownImportResult = ImporterResult & { mode: MarkdownMode };

/** The source lines after the front matter, with the number of the first one. */
interface Body {
  lines: string[];
  firstLine: number;
  inFence: boolean[];
  opens: boolean[];
}

/** Collects the note lines of each node, with the blank lines between them. */
class Notes {
  private readonly lines = new Map<Node, string[]>();
  private blanks = 0;

  /** Counts a blank line. */
  blank(): void {
    this.blanks += 1;
  }

  /** A line that is not note text (a heading or an item): blank lines before it are dropped. */
  structure(): void {
    this.blanks = 0;
  }

  add(node: Node, line: string): void {
    let lines = this.lines.get(node);
    if (!lines) this.lines.set(node, (lines = []));
    else for (; this.blanks > 0; this.blanks -= 1) lines.push('');
    lines.push(line);
    this.blanks = 0;
  }

  has(node: Node): boolean {
    return this.lines.has(node);
  }

  /** Writes the collected notes onto their nodes. */
  apply(): void {
    for (const [node, lines] of this.lines) node.note = { format: 'markdown', text: lines.join('\n') };
  }
}

function chooseMode(context: ImportContext, body: Body, requested: MarkdownImportOptions['mode']): MarkdownMode {
  if (requested === 'headings' || requested === 'list') return requested;
  let headings = false;
  let lists = false;
  body.lines.forEach((line, index) => {
    if (body.inFence[index]) return;
    headings ||= HEADING_WITH_TEXT.test(line);
    lists ||= LIST_LINE.test(line);
  });
  if (headings && lists) {
    context.log.add(
      'info',
      'markdown-mode-auto-headings',
      '同时含标题与列表，自动选用标题模式；可在预览中改为列表模式避免重复语义',
      'review',
    );
  }
  return lists && !headings ? 'list' : 'headings';
}

interface TreeResult {
  root: Node;
  nodes: Node[];
}

function newNode(context: ImportContext, nodes: Node[], title: string, line: string, depthLimitMessage: string, depth: number): Node {
  const { log, limits } = context;
  if (depth >= limits.maxDepth) log.stop('too-deep', depthLimitMessage, line);
  if (nodes.length >= limits.maxNodes) log.stop('too-many-nodes', `节点数超过上限 ${limits.maxNodes}`, line);
  const node: Node = { id: context.ids.next('node'), title: singleLine(title) || '(无标题)', children: [] };
  nodes.push(node);
  return node;
}

function fenceNote(context: ImportContext, body: Body, index: number, node: Node): void {
  if (body.opens[index]) {
    context.log.add('content', 'markdown-fence-as-note', '代码围栏保留为备注文本', 'none', {
      sourcePath: `line:${body.firstLine + index}`,
      targetNodeId: node.id,
    });
  }
}

function headingTree(context: ImportContext, body: Body, rootTitle: string, notes: Notes): TreeResult {
  const root: Node = { id: context.ids.next('node'), title: rootTitle, children: [] };
  const nodes = [root];
  const stack: { node: Node; level: number }[] = [{ node: root, level: 0 }];
  body.lines.forEach((line, index) => {
    const top = stack[stack.length - 1]!.node;
    const sourcePath = `line:${body.firstLine + index}`;
    if (body.inFence[index]) {
      fenceNote(context, body, index, top);
      notes.add(top, line);
      return;
    }
    const heading = HEADING_LINE.exec(line);
    if (heading) {
      const level = heading[1]!.length;
      const text = (heading[2] ?? '').replace(/(^|[ \t])#+[ \t]*$/, '');
      while (stack.length > 1 && stack[stack.length - 1]!.level >= level) stack.pop();
      const limitMessage = `标题层级超过上限 ${context.limits.maxDepth}`;
      const node = newNode(context, nodes, unescapeMarkdown(text), sourcePath, limitMessage, stack.length);
      stack[stack.length - 1]!.node.children.push(node.id);
      stack.push({ node, level });
      notes.structure();
    } else if (LIST_LINE.test(line)) {
      context.log.add('content', 'markdown-list-as-note', '标题模式下列表行并入当前节点备注', 'review', { sourcePath, targetNodeId: top.id });
      notes.add(top, line.trimEnd());
    } else if (line.trim() === '') {
      notes.blank();
    } else {
      notes.add(top, unescapeMarkdown(line));
    }
  });
  if (root.children.length === 0 && !notes.has(root)) context.log.stop('markdown-empty', '未识别到标题或正文');
  context.log.add('info', 'markdown-synthetic-root', '已新增文档根容器以容纳标题树', 'none', { targetNodeId: root.id });
  return { root, nodes };
}

function listTree(context: ImportContext, body: Body, rootTitle: string, notes: Notes): TreeResult {
  const root: Node = { id: context.ids.next('node'), title: rootTitle, children: [] };
  const nodes = [root];
  const stack: { node: Node; indent: number }[] = [{ node: root, indent: -1 }];
  body.lines.forEach((line, index) => {
    const top = stack[stack.length - 1]!;
    const sourcePath = `line:${body.firstLine + index}`;
    const noteIndent = Math.max(0, top.indent + 2);
    if (body.inFence[index]) {
      fenceNote(context, body, index, top.node);
      notes.add(top.node, removeIndent(line, noteIndent));
      return;
    }
    const item = LIST_LINE.exec(line);
    if (item) {
      const indent = indentWidth(item[1]!);
      while (stack[stack.length - 1]!.indent >= indent) stack.pop();
      const limitMessage = `列表深度超过上限 ${context.limits.maxDepth}`;
      const node = newNode(context, nodes, unescapeMarkdown(item[2]!), sourcePath, limitMessage, stack.length);
      stack[stack.length - 1]!.node.children.push(node.id);
      stack.push({ node, indent });
      notes.structure();
    } else if (HEADING_LINE.test(line)) {
      context.log.add('content', 'markdown-heading-as-note', '列表模式下标题行并入当前节点备注', 'review', {
        sourcePath,
        targetNodeId: top.node.id,
      });
      notes.add(top.node, unescapeMarkdown(line));
    } else if (line.trim() === '') {
      notes.blank();
    } else {
      notes.add(top.node, unescapeMarkdown(removeIndent(line, noteIndent)));
    }
  });
  if (root.children.length === 0) context.log.stop('markdown-empty', '未识别到列表项');
  context.log.add('info', 'markdown-synthetic-root', '列表项置于新增文档根下', 'none', { targetNodeId: root.id });
  return { root, nodes };
}

function readBody(lines: string[], frontMatter: FrontMatter | null): Body {
  const skipped = frontMatter ? frontMatter.lineCount : 0;
  const rest = skipped > 0 ? lines.slice(skipped) : lines;
  return { lines: rest, firstLine: skipped + 1, ...fenceLines(rest) };
}

/** Imports Markdown text as a one-sheet document, by headings or by list items. */
export function importMarkdown(source: TextSource, options: MarkdownImportOptions = {}): MarkdownImportResult {
  const requested = options.mode ?? 'auto';
  let mode: MarkdownMode = requested === 'list' ? 'list' : 'headings';
  const result = runImporter('markdown', options, 'markdown-empty-or-invalid', (context) => {
    const text = readTextSource(context, source, 'markdown-encoding-invalid');
    const lines = text.split(/\r?\n/);
    const frontMatter = readFrontMatter(lines);
    if (frontMatter) {
      context.log.add('info', 'markdown-frontmatter-stripped', 'YAML Frontmatter 元数据已剥离并保留在文档扩展中', 'none', {
        sourcePath: 'line:1',
      });
    }
    const body = readBody(lines, frontMatter);
    mode = chooseMode(context, body, requested);
    const nameTitle = fileTitle(context.fileName);
    const notes = new Notes();
    const rootTitle = frontMatter?.title || nameTitle || '文档';
    const { root, nodes } = (mode === 'headings' ? headingTree : listTree)(context, body, rootTitle, notes);
    const firstChild = nodes[1];
    const adoptsChild = mode === 'headings' ? root.children.length > 0 : root.children.length === 1;
    if (!frontMatter?.title && adoptsChild && firstChild) root.title = firstChild.title;
    notes.apply();
    const extension: JsonObject = { mode, sourceFileName: context.fileName };
    if (frontMatter) extension.frontmatter = frontMatter.text;
    return buildImportedDocument(context, {
      title: root.title.trim() || frontMatter?.title || nameTitle || 'Markdown 导入',
      sheetTitle: 'Markdown',
      rootNodeId: root.id,
      nodes,
      relations: [],
      extensions: { [IMPORT_EXTENSIONS.markdown]: extension },
      normalizeFailedCode: 'markdown-normalize-failed',
    });
  });
  return { ...result, mode };
}
