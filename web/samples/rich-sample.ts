// "sample-notes": rich titles, notes with math and links, pictures, styles, relations, boundaries
// and summaries under a theme preset.

import { findThemePreset, type Asset, type Document } from '../model/index';
import { outlineSheet, sampleDocument } from './outline';
import { SAMPLE_PICTURES } from './sample-pictures';

/** The "sample-notes" document: rich text, notes, pictures, styles, relations and groups. */
export function richSample(): Document {
  const assets: Asset[] = SAMPLE_PICTURES.map((p) => ({
    id: p.id,
    path: `assets/${p.id.slice('sha256:'.length)}.png`,
    sha256: p.id.slice('sha256:'.length),
    sizeBytes: p.sizeBytes,
    mimeType: 'image/png',
    originalName: p.name,
  }));
  const [hills, tiles] = SAMPLE_PICTURES;
  const sheet = outlineSheet(
    'rich',
    '读书笔记',
    { structure: 'mindmap', direction: 'both' },
    {
      t: '**统计学习** 笔记',
      note: '这一页整理第一到第三章。\n\n损失函数写作 $L(y, f(x))$。',
      c: [
        {
          id: 'rich-loss',
          t: '风险最小化 $\\frac{1}{N}\\sum_i L(y_i, f(x_i))$',
          note: '经验风险：\n\n$$R_{emp}(f) = \\frac{1}{N}\\sum_{i=1}^{N} L(y_i, f(x_i))$$',
          c: [{ t: '过拟合与*正则化*' }, { t: '交叉验证：`k = 10`' }],
        },
        {
          id: 'rich-models',
          t: '模型',
          style: { color: '#8a3d32', fontWeight: 'bold' },
          c: [
            { id: 'rich-perceptron', t: '感知机', note: '线性可分时收敛。参见 [维基百科](https://zh.wikipedia.org/wiki/感知器)。' },
            { t: 'k 近邻', style: { shape: 'pill' } },
            { id: 'rich-bayes', t: '朴素贝叶斯', style: { backgroundColor: '#fff1dc', shape: 'rect' } },
          ],
        },
        {
          id: 'rich-pictures',
          t: '插图',
          assetIds: [hills!.id],
          c: [
            { t: '网格示意', assetIds: [tiles!.id], extensions: { 'org.nodera.image-layout': { position: 'left', size: 56 } } },
            { t: '两张并排', assetIds: [hills!.id, tiles!.id], extensions: { 'org.nodera.image-layout': { position: 'top', size: 48 } } },
          ],
        },
        {
          id: 'rich-links',
          t: '链接与资料',
          links: [{ href: 'https://example.org/notes', label: '课程主页' }],
          c: [{ t: '[课程主页](https://example.org/notes)' }, { t: '' }],
        },
      ],
    },
    {
      relations: [
        { id: 'rich-rel-1', from: 'rich-perceptron', to: 'rich-loss', label: '最小化误分类' },
        { id: 'rich-rel-2', from: 'rich-bayes', to: 'rich-pictures' },
      ],
      groups: {
        boundaries: [{ id: 'rich-bnd', parentId: 'rich-models', startNodeId: 'rich-perceptron', endNodeId: 'rich-bayes', title: '监督学习', shape: 'dashed', color: '#6579a0' }],
        summaries: [{ id: 'rich-sum', parentId: 'rich-loss', startNodeId: 'rich-1', endNodeId: 'rich-2', title: '防止过拟合' }],
      },
    },
  );
  const preset = findThemePreset('journal');
  return sampleDocument('sample-notes', '青藤示例：笔记与公式', [sheet], {
    assets,
    ...(preset ? { theme: { id: preset.id, tokens: { ...preset.tokens } } } : {}),
  });
}
