// Built-in sample documents, opened by id ("sample-…").

import type { Document } from '../../model/index';
import { directionsSample } from './directions-sample';
import { generatedSample, generatedSampleSize } from './generated-sample';
import { overviewSample } from './overview-sample';
import { richSample } from './rich-sample';

export interface SampleEntry {
  id: string;
  title: string;
  build: () => Document;
}

export const SAMPLES: readonly SampleEntry[] = [
  { id: 'sample-overview', title: '八种结构', build: overviewSample },
  { id: 'sample-directions', title: '结构方向', build: directionsSample },
  { id: 'sample-notes', title: '笔记与公式', build: richSample },
];

/** A fresh copy of the sample with this id, or null. */
export function sampleDocument(id: string): Document | null {
  const entry = SAMPLES.find((s) => s.id === id);
  if (entry) return entry.build();
  const n = generatedSampleSize(id);
  return n === null ? null : generatedSample(n);
}

export { samplePictureUrl } from './sample-pictures';
export { generatedSample } from './generated-sample';
