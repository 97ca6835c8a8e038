// Public surface of the built-in sample documents, opened by id ("sample-…"), and the pictures
// they show. Samples are plain portable documents built from model types (sheet titles use the
// structure labels of layout), so the document repository in persistence can answer them. Never
// import DOM views (canvas), editing, persistence, app or host from here.

import type { Document } from '../model/index';
import { directionsSample } from './directions-sample';
import { generatedSample, generatedSampleSize } from './generated-sample';
import { overviewSample } from './overview-sample';
import { richSample } from './rich-sample';

/** A listed sample: its id, its menu title and how to build a fresh copy. */
export interface SampleEntry {
  id: string;
  title: string;
  build: () => Document;
}

/** The listed samples, in menu order; generated maps are opened by id only. */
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
