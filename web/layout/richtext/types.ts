// The parsed form of titles and notes: inline nodes inside blocks.

/** One piece of inline rich text. */
export type InlineNode =
  | { type: 'text'; value: string }
  | { type: 'break' }
  | { type: 'code'; value: string }
  | { type: 'math'; value: string; display: boolean }
  | { type: 'image'; src: string; alt: string }
  | { type: 'link'; href: string; children: InlineNode[] }
  | { type: 'del'; children: InlineNode[] }
  | { type: 'strong'; children: InlineNode[] }
  | { type: 'em'; children: InlineNode[] };

/** Alignment of one table column. */
export type TableAlignment = 'left' | 'right' | 'center' | null;

/** One list item: task state, source line and blocks. */
export interface ListItem {
  /** true or false for a task item, null for a plain item. */
  checked: boolean | null;
  /** 0-based line of the item in the source text. */
  lineIndex: number;
  children: InlineNode[];
  subLists: ListBlock[];
}

/** A bulleted or numbered list. */
export interface ListBlock {
  type: 'list';
  ordered: boolean;
  start: number;
  items: ListItem[];
}

/** One block of a note. */
export type BlockNode =
  | { type: 'paragraph'; children: InlineNode[] }
  | { type: 'heading'; level: number; children: InlineNode[] }
  | { type: 'code'; lang: string; value: string }
  | { type: 'math'; value: string }
  | { type: 'hr' }
  | { type: 'blockquote'; blocks: BlockNode[] }
  | ListBlock
  | { type: 'table'; headers: InlineNode[][]; alignments: TableAlignment[]; rows: InlineNode[][][] };

/** Whether a URL is followed as a link or loaded as an image. */
export type UrlKind = 'link' | 'image';
