import { describe, expect, it } from 'vitest';
import { LAYOUT_STRUCTURES, effectiveSheetLayout, validateDocument } from '../model/index';
import { SAMPLES, sampleDocument } from './index';
import { generatedSampleSize } from './generated-sample';

describe('sample documents', () => {
  it.each(SAMPLES.map((s) => s.id))('%s is a valid document', (id) => {
    const doc = sampleDocument(id)!;
    const result = validateDocument(doc);
    expect(result.ok ? [] : result).toEqual([]);
  });

  it('cover every structure and direction between them', () => {
    const seen = new Set<string>();
    for (const { id } of SAMPLES) for (const sheet of sampleDocument(id)!.sheets) {
      const spec = effectiveSheetLayout(sheet);
      seen.add(`${spec.structure}/${spec.direction}`);
    }
    const all = LAYOUT_STRUCTURES.flatMap((s) => s.directions.map((d) => `${s.structure}/${d}`));
    expect([...seen].sort()).toEqual([...all].sort());
    expect(sampleDocument('sample-overview')!.sheets.map((s) => effectiveSheetLayout(s).structure)).toEqual(
      LAYOUT_STRUCTURES.map((s) => s.structure),
    );
  });

  it('generates maps of the requested size and refuses other names', () => {
    const doc = sampleDocument('sample-generated-201')!;
    expect(doc.sheets[0]!.nodes).toHaveLength(201);
    expect(validateDocument(doc).ok).toBe(true);
    for (const bad of ['sample-generated-0', 'sample-generated-01', 'sample-generated-50001', 'sample-generated-1e3', 'sample-x'])
      expect(generatedSampleSize(bad) === null && sampleDocument(bad) === null).toBe(true);
  });
});
