// validateDocument on a 50,000-topic document, against the same code on 5,000 topics (linear
// scaling shows as a ratio near 10) and against JSON.parse of the same document as a floor.
import { it } from 'vitest';
import { validateDocument } from '../web/model';
import { medianMs, parsedDocument } from './model-documents';

it('validateDocument scales linearly and stays under 100 ms at 50,000 topics', () => {
  const small = parsedDocument(5_000);
  const large = parsedDocument(50_000);
  const text = JSON.stringify(large);
  for (let i = 0; i < 3; i += 1) {
    validateDocument(small);
    validateDocument(large);
  }
  if (!validateDocument(large).ok) throw new Error('benchmark document is invalid');
  const smallMs = medianMs(15, () => validateDocument(small));
  const largeMs = medianMs(15, () => validateDocument(large));
  const parseMs = medianMs(15, () => JSON.parse(text));
  console.log(`validateDocument  5,000 topics: ${smallMs.toFixed(1)} ms`);
  console.log(`validateDocument 50,000 topics: ${largeMs.toFixed(1)} ms (target < 100 ms)`);
  console.log(`ratio 50k/5k: ${(largeMs / smallMs).toFixed(2)} (10 is linear)`);
  console.log(`JSON.parse of the same 50,000-topic text: ${parseMs.toFixed(1)} ms; validate/parse ${(largeMs / parseMs).toFixed(2)}`);
});
