import { describe, expect, test } from 'vitest';
import type { Asset, Node } from '../../model/index';
import { measureTopic } from './measure-topic';
import { mathFactor } from './math-factor';
import { topicAnnotation } from './topic-annotation';

function asset(id: string, mimeType: string, originalName?: string): Asset {
  const a: Asset = { id, path: `assets/${id}`, sha256: '0'.repeat(64), sizeBytes: 1, mimeType };
  if (originalName !== undefined) a.originalName = originalName;
  return a;
}

const assets = [
  asset('p1', 'image/png', 'one.png'),
  asset('p2', 'image/webp'),
  asset('svg', 'image/svg+xml', ' vector   art.svg '),
  asset('doc', 'application/pdf'),
  asset('txt', 'text/plain'),
  asset('bin', 'application/octet-stream'),
];

function node(fields: Partial<Node>): Node {
  return { id: 'n', title: '', children: [], ...fields };
}

describe('mathFactor', () => {
  test.each([
    ['no dollar', 'plain', 1],
    ['money is not math', 'price $5 and $6', 1],
    ['simple inline', '$x^2$', 1.25],
    ['fraction', '$\\frac{a}{b}$', 1.65],
    ['display', 'see $$x$$', 1.65],
    ['environment', '$\\begin{cases}a\\end{cases}$', 1.65],
    ['command prefix is not the command', '$\\summation$', 1.25],
    ['inside emphasis', '**$\\sqrt{2}$**', 1.65],
    ['inside code is not math', '`$\\frac{a}{b}$`', 1],
  ])('%s', (_name, title, expected) => {
    expect(mathFactor(title)).toBe(expected);
  });
});

describe('topicAnnotation', () => {
  test('note preview, detail and attachment names', () => {
    const long = '很'.repeat(47) + ' x' + 'y'.repeat(300);
    const a = topicAnnotation({ format: 'markdown', text: `# ${long}` }, [assets[2] as Asset, assets[3] as Asset, assets[4] as Asset]);
    expect(a.note).toBe('很'.repeat(47));
    expect(a.noteDetail).toBe((long.slice(0, 240) + '…'));
    expect(a.attachmentsLabel).toBe('vector art.svg 等 3 个');
    expect(a.attachmentsDetail).toBe('vector art.svg、PDF、文本');
  });

  test.each([
    ['image without a name', assets[1] as Asset, '图片'],
    ['other types', assets[5] as Asset, '附件'],
  ])('%s', (_name, attachment, label) => {
    expect(topicAnnotation(undefined, [attachment]).attachmentsLabel).toBe(label);
  });

  test('cuts by code points and appends no ellipsis to a short note', () => {
    const a = topicAnnotation({ format: 'plain', text: '😀'.repeat(48) + '\n more' }, []);
    expect(a.note).toBe('😀'.repeat(48));
    expect(a.noteDetail).toBe('😀'.repeat(48) + ' more');
  });

  test('a note of code only reads as a code snippet; a plain note is not parsed', () => {
    expect(topicAnnotation({ format: 'markdown', text: '```\nx\n```' }, []).note).toBe('代码片段');
    expect(topicAnnotation({ format: 'plain', text: '# not a *heading*' }, []).note).toBe('# not a *heading*');
  });
});

describe('measureTopic', () => {
  test('title, note and math', () => {
    expect(measureTopic(node({ title: 'abc', note: { format: 'plain', text: 'hello world' } }), 1, assets)).toMatchObject({ width: 148, height: 71 });
    // $\frac{a}{b}$ at level 1: 16 more than the same plain title.
    const plain = measureTopic(node({ title: 'a/b' }), 1, assets);
    const math = measureTopic(node({ title: '$\\frac{a}{b}$' }), 1, assets);
    expect(math.height - plain.height).toBe(16);
    // Inline markup is measured as the text a reader sees.
    expect(measureTopic(node({ title: '**abc**' }), 1, assets).width).toBe(measureTopic(node({ title: 'abc' }), 1, assets).width);
  });

  test('the attachments line is not part of the canvas size, and unknown asset ids are skipped', () => {
    const m = measureTopic(node({ title: 'abc', assetIds: ['doc', 'missing'] }), 1, assets);
    expect(m).toEqual({
      width: 128,
      height: 50,
      annotation: { note: '', noteDetail: '', attachmentsLabel: 'PDF', attachmentsDetail: 'PDF' },
    });
  });

  // "abc" at level 1 alone is 128 × 50.
  test.each([
    ['default layout: bottom, 80', undefined, ['p1', 'p2'], { width: Math.max(128, 2 * 84 + 36, 160), height: 50 + 80 + 10 }],
    ['left with insets', { position: 'left', size: 48, insets: { top: 1, right: 2, bottom: 3, left: 4 } }, ['p1'], { width: 128 + 52 + 10 + 6, height: Math.max(50, 82) + 4 }],
    ['right, tall base', { position: 'right', size: 48 }, ['p1'], { width: 128 + 52 + 10, height: 82 }],
    ['top, one small picture', { position: 'top', size: 48 }, ['p1', 'svg'], { width: 128, height: 50 + 58 }],
    ['invalid size gives the default', { position: 'top', size: 300 }, ['p1'], { width: 160, height: 140 }],
    ['invalid insets alone are ignored', { position: 'top', size: 100, insets: { top: -1, right: 0, bottom: 0, left: 0 } }, ['p1'], { width: 180, height: 160 }],
    ['not an object gives the default', 'left', ['p1'], { width: 160, height: 140 }],
  ])('pictures: %s', (_name, layout, ids, expected) => {
    const topic = node({ title: 'abc', assetIds: ids });
    if (layout !== undefined) topic.extensions = { 'org.nodera.image-layout': layout };
    const m = measureTopic(topic, 1, new Map(assets.map((a) => [a.id, a])));
    expect({ width: m.width, height: m.height }).toEqual(expected);
    expect(m.images?.map((i) => i.id)).toEqual(ids.filter((id) => id.startsWith('p')));
    expect(m.imageLayout).toBeDefined();
  });

  test('picture names default to 图片', () => {
    const m = measureTopic(node({ title: 'abc', assetIds: ['p1', 'p2'] }), 1, assets);
    expect(m.images).toEqual([{ id: 'p1', name: 'one.png' }, { id: 'p2', name: '图片' }]);
    expect(m.imageLayout).toEqual({ position: 'bottom', size: 80 });
  });

  test('a note that would break the parser still measures', () => {
    const m = measureTopic(node({ title: 'x', note: { format: 'markdown', text: '>'.repeat(20_000) } }), 2, assets);
    expect(m.height).toBe(47 + 21);
  });
});
