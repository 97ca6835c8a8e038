import { describe, expect, it } from 'vitest';
import { createRecentDocumentsReporter, type RecentDocumentEntry } from './recent-documents';

describe('recent documents reporter', () => {
  it('sends six trimmed entries, skips an unchanged list and sends again after a failure', async () => {
    const sent: RecentDocumentEntry[][] = [];
    let fail = false;
    const report = createRecentDocumentsReporter(async (entries) => {
      sent.push(entries);
      if (fail) throw new Error('rejected');
    });
    const eight = Array.from({ length: 8 }, (_, i) => ({ id: `doc-${i}`, title: i === 0 ? ' \u3000 ' : ` 标题 ${i} ` }));
    await report(eight);
    expect(sent).toEqual([[{ id: 'doc-0', title: '未命名文档' }, ...[1, 2, 3, 4, 5].map((i) => ({ id: `doc-${i}`, title: `标题 ${i}` }))]]);
    await report(eight.slice(0, 7));
    expect(sent).toHaveLength(1);

    fail = true;
    await expect(report([{ id: 'a', title: 'A' }])).rejects.toThrow('rejected');
    fail = false;
    await report([{ id: 'a', title: 'A' }]);
    expect(sent.slice(1)).toEqual([[{ id: 'a', title: 'A' }], [{ id: 'a', title: 'A' }]]);
  });
});
