// What a topic box shows beside its title: the note preview and the attachment names.

import type { Asset, Note } from '../../model/index';
import { LruCache, noteSummary } from '../richtext/index';

/** How many notes' plain texts are kept. */
export const NOTE_PLAIN_TEXT_CACHE_ENTRIES = 2048;
const NOTE_PREVIEW_LENGTH = 48;
const NOTE_DETAIL_LENGTH = 240;

/** The note and attachment texts shown under a topic's title. */
export interface TopicAnnotation {
  /** The note's plain text cut to 48 characters (empty without a note). */
  note: string;
  /** The note's plain text cut to 240 characters, "…" appended when cut. */
  noteDetail: string;
  /** One attachment's name, or "<first> 等 <count> 个". */
  attachmentsLabel: string;
  /** All attachment names joined with "、". */
  attachmentsDetail: string;
}

const plainTexts = new LruCache<string, string>({ maxEntries: NOTE_PLAIN_TEXT_CACHE_ENTRIES });

/** A note as one line of plain text; cached, since every layout asks again for every topic. */
export function notePlainText(note: Note): string {
  const key = (note.format === 'markdown' ? 'm' : 'p') + note.text;
  const cached = plainTexts.get(key);
  if (cached !== undefined) return cached;
  const text = note.format === 'markdown' ? noteSummary(note.text) : note.text.replace(/\s+/g, ' ').trim();
  plainTexts.set(key, text);
  return text;
}

/** The first `max` code points of a text, and whether anything was cut. */
function cutCodePoints(text: string, max: number): { text: string; cut: boolean } {
  if (text.length <= max) return { text, cut: false };
  let count = 0;
  let end = 0;
  while (end < text.length && count < max) {
    const c = text.charCodeAt(end);
    end += c >= 0xd800 && c <= 0xdbff && end + 1 < text.length ? 2 : 1;
    count++;
  }
  return { text: text.slice(0, end), cut: end < text.length };
}

/** The name shown for an attachment. */
export function attachmentDisplayName(asset: Pick<Asset, 'originalName' | 'mimeType'>): string {
  const name = (asset.originalName ?? '').replace(/\s+/g, ' ').trim();
  if (name !== '') return name;
  const mime = asset.mimeType.toLowerCase();
  if (mime.startsWith('image/')) return '图片';
  if (mime === 'application/pdf') return 'PDF';
  if (mime.startsWith('text/')) return '文本';
  return '附件';
}

const EMPTY_ANNOTATION: TopicAnnotation = Object.freeze({ note: '', noteDetail: '', attachmentsLabel: '', attachmentsDetail: '' });

/** The annotation of a topic from its note and its attachments, in order. */
export function topicAnnotation(note: Note | undefined, attachments: readonly Asset[]): TopicAnnotation {
  const plain = note === undefined ? '' : notePlainText(note);
  if (plain === '' && attachments.length === 0) return EMPTY_ANNOTATION;
  const preview = cutCodePoints(plain, NOTE_PREVIEW_LENGTH).text.replace(/\s+$/, '');
  const detail = cutCodePoints(plain, NOTE_DETAIL_LENGTH);
  const names = attachments.map(attachmentDisplayName);
  return {
    note: preview,
    noteDetail: detail.cut ? detail.text + '…' : detail.text,
    attachmentsLabel: names.length === 0 ? '' : names.length === 1 ? (names[0] as string) : `${names[0] as string} 等 ${names.length} 个`,
    attachmentsDetail: names.join('、'),
  };
}
