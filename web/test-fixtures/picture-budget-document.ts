// A map that fills the PNG pixel budget: about 1,400 topics on a mind map close to 4096 × 4096,
// for the picture-export benchmarks and the long-export browser tests.

import type { Document, Node } from '../model/index';
import { oneSheetDocument } from './one-sheet-document';

const WORDS = ['计划', '调研', '设计', '实现', '测试', '发布', '复盘', '预算', '风险', '用户', '数据', '渠道'];

/** A mind map of 8 branches, each with `twigs` twigs that run on as chains of `chain` topics. */
export function pictureBudgetDocument(twigs = 21, chain = 7): Document {
  const nodes: Node[] = [{ id: 'p-root', title: '像素预算', children: [] }];
  const add = (parent: Node, title: string): Node => {
    const node: Node = { id: `p-${nodes.length}`, title, children: [] };
    nodes.push(node);
    parent.children.push(node.id);
    return node;
  };
  for (let b = 0; b < 8; b += 1) {
    const branch = add(nodes[0]!, `分支 ${b + 1}`);
    for (let t = 0; t < twigs; t += 1) {
      let at = add(branch, `${WORDS[(b + t) % WORDS.length]} ${t + 1}`);
      for (let c = 0; c < chain; c += 1) at = add(at, `${WORDS[(t + c) % WORDS.length]}${c + 1}`);
    }
  }
  const document = oneSheetDocument({ id: 'p-sheet', title: '像素预算', rootNodeId: 'p-root', layout: { type: 'mindmap', direction: 'both' }, nodes });
  return { ...document, title: '像素预算' };
}
