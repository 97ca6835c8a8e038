import { describe, expect, it } from 'vitest';
import { validateDocument } from '../model/index';
import { documentWithTopics } from '../test-fixtures/topic-documents';
import { exportFileBase, textRecoveryCopy } from './recovery-copy';

describe('exportFileBase', () => {
  it.each([
    ['季度 计划/2026', '季度-计划-2026'],
    ['  ***  ', 'nodera-export'],
    ['', 'nodera-export'],
    ['--a__b--', 'a__b'],
    ['Ünïcode façade', 'n-code-fa-ade'],
    ['思'.repeat(70), '思'.repeat(64)],
  ])('%j → %j', (title, base) => {
    expect(exportFileBase(title)).toBe(base);
  });
});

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
