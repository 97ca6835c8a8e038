// "sample-directions": every structure in each of its other directions.

import { LAYOUT_STRUCTURES, type Document, type Sheet } from '../model/index';
import { layoutSpecLabel } from '../layout/index';
import { outlineSheet, sampleDocument, type OutlineTopic } from './outline';

const trip: OutlineTopic = {
  t: '周末出行',
  c: [
    { t: '路线', c: [{ t: '早上出发' }, { t: '中午到山脚' }] },
    { t: '装备', c: [{ t: '雨衣' }, { t: '头灯' }, { t: '水和干粮' }] },
    { t: '同伴', c: [{ t: '小林' }, { t: '阿杰' }] },
  ],
};

/** The "sample-directions" document: one sheet per structure and non-default direction. */
export function directionsSample(): Document {
  const sheets: Sheet[] = [];
  for (const { structure, directions } of LAYOUT_STRUCTURES) {
    for (const direction of directions.slice(1)) {
      const spec = { structure, direction };
      sheets.push(outlineSheet(`dir-${structure}-${direction}`, layoutSpecLabel(spec), spec, trip));
    }
  }
  return sampleDocument('sample-directions', '青藤示例：结构方向', sheets);
}
