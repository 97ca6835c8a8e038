// The full canvas-model size of a topic, as layout asks for it.

import type { Asset, ImageLayout, Node } from '../../model/index';
import { LruCache, hasMarkup, titlePlainText } from '../richtext/index';
import { estimateTopicSize, levelMetrics, type Size } from './canvas-estimate';
import { mathExtraHeight, mathFactor, type MathFactor } from './math-factor';
import { attachmentDisplayName, topicAnnotation, type TopicAnnotation } from './topic-annotation';
import { isPictureAsset, topicImageLayout } from './topic-images';

/** A picture shown on a topic. */
export interface TopicImage {
  id: string;
  name: string;
}

/** A topic's canvas size with the note and attachment texts and pictures it shows. */
export interface TopicMeasurement extends Size {
  annotation: TopicAnnotation;
  /** Present when the topic has pictures. */
  images?: TopicImage[];
  imageLayout?: ImageLayout;
}

/** Assets by id, or the document's asset list. */
export type AssetLookup = ReadonlyMap<string, Asset> | readonly Asset[];

const indexes = new WeakMap<readonly Asset[], Map<string, Asset>>();

function assetById(assets: AssetLookup, id: string): Asset | undefined {
  if (!Array.isArray(assets)) return (assets as ReadonlyMap<string, Asset>).get(id);
  const list = assets as readonly Asset[];
  let index = indexes.get(list);
  if (index === undefined) {
    index = new Map(list.map((a) => [a.id, a]));
    indexes.set(list, index);
  }
  return index.get(id);
}

/** Titles with markup are parsed once per run of layouts rather than on every layout. */
const MARKED_TITLE_CACHE_ENTRIES = 4096;

const markedTitles = new LruCache<string, { text: string; factor: MathFactor }>({ maxEntries: MARKED_TITLE_CACHE_ENTRIES });

/** The text a title is measured as, and its math factor. */
function titleForMeasure(title: string): { text: string; factor: MathFactor } {
  if (!hasMarkup(title)) return { text: title, factor: 1 };
  let cached = markedTitles.get(title);
  if (cached === undefined) {
    cached = { text: titlePlainText(title), factor: mathFactor(title) };
    markedTitles.set(title, cached);
  }
  return cached;
}

const IMAGE_GAP = 4;
const IMAGE_SPACING = 10;

/** Size of a topic box for the canvas: title, note line, math and pictures. */
export function measureTopic(topic: Node, level: number, assets: AssetLookup): TopicMeasurement {
  const attachments: Asset[] = [];
  for (const id of topic.assetIds ?? []) {
    const asset = assetById(assets, id);
    if (asset !== undefined) attachments.push(asset);
  }
  const annotation = topicAnnotation(topic.note, attachments);
  const { text, factor } = titleForMeasure(topic.title);
  const base = estimateTopicSize(text, { level, note: annotation.note });
  if (factor > 1) base.height += mathExtraHeight(levelMetrics(level).fontSize, factor);

  const pictures = attachments.filter(isPictureAsset);
  if (pictures.length === 0) return { width: base.width, height: base.height, annotation };

  const layout = topicImageLayout(topic.extensions);
  const z = layout.size;
  const strip = pictures.length * (z + IMAGE_GAP);
  const insets = layout.insets ?? { top: 0, right: 0, bottom: 0, left: 0 };
  const sideways = layout.position === 'left' || layout.position === 'right';
  const width = sideways
    ? base.width + strip + IMAGE_SPACING + insets.left + insets.right
    : Math.max(base.width, strip + 36, z + 80) + insets.left + insets.right;
  const height = sideways
    ? Math.max(base.height, z + IMAGE_SPACING + 24) + insets.top + insets.bottom
    : base.height + z + IMAGE_SPACING + insets.top + insets.bottom;
  return {
    width,
    height,
    annotation,
    images: pictures.map((a) => ({ id: a.id, name: attachmentDisplayName(a) })),
    imageLayout: layout,
  };
}
