// Topic sizes kept between canvas builds of one view.

import type { Node } from '../model/index';
import { measureTopic, type AssetLookup, type TopicMeasurement } from '../layout/index';

interface Entry {
  level: number;
  measurement: TopicMeasurement;
}

/**
 * Topics are immutable records: an edit replaces the objects of the topics it changes and keeps
 * every other, so a topic object measured before at the same level, against the same asset
 * list, measures the same again. Entries are held weakly by the topic object, so the cache
 * never outlives the topics of the documents still open, and a new asset list (another
 * document, or an asset added or removed) starts it afresh.
 */
export class TopicMeasureCache {
  private entries = new WeakMap<Node, Entry>();
  private assets: AssetLookup | undefined;

  measure(node: Node, level: number, assets: AssetLookup): TopicMeasurement {
    if (assets !== this.assets) {
      this.entries = new WeakMap();
      this.assets = assets;
    }
    const entry = this.entries.get(node);
    if (entry !== undefined && entry.level === level) return entry.measurement;
    const measurement = measureTopic(node, level, assets);
    this.entries.set(node, { level, measurement });
    return measurement;
  }
}
