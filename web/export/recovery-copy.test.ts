import { describe, expect, it } from 'vitest';
import { validateDocument } from '../model/index';
import { documentWithTopics } from '../test-fixtures/topic-documents';
import { textRecoveryCopy } from './recovery-copy';

describe('textRecoveryCopy', () => {
  it('writes the document as indented JSON that validates, under the recovery name', () => {
    const document = { ...documentWithTopics(5), title: '周会 notes' };
    const copy = textRecoveryCopy(document);
    expect(copy.fileName).toBe('周会-notes-正文恢复-不含附件.nodera.json');
    expect(copy.text.endsWith('}\n')).toBe(true);
    expect(copy.text).toContain('\n  "');
    expect(validateDocument(JSON.parse(copy.text)).ok).toBe(true);
  });
});
