import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, test } from 'vitest';
import { parseExportFont, type ExportFont } from './export-font';
import { textWidth } from './export-measure';
import { paintRelationLabel } from './relation-label';

let font: ExportFont;

beforeAll(async () => {
  const file = fileURLToPath(new URL('../../generated/NoderaCJKSans-Regular.ttf.gz', import.meta.url));
  font = (await parseExportFont(new Uint8Array(readFileSync(file)))).font;
});

describe('paintRelationLabel', () => {
  // At size 12 every CJK character of the export font is 12 wide, "." is narrower.
  test.each([
    ['fits whole', '依赖关系', 60, '依赖关系'],
    ['cut with dots', '依赖于上一个阶段的结果', 12 + 5 * 12 + 1, ''],
    ['room for nothing but one character', '依赖关系', 14, '依'],
  ])('%s', (_name, text, width, expected) => {
    const painted = paintRelationLabel(font, { text, width, height: 20 });
    const room = width - 12;
    if (expected !== '') expect(painted?.text).toBe(expected);
    else {
      expect(painted?.text.endsWith('...')).toBe(true);
      const prefix = (painted?.text ?? '').slice(0, -3);
      expect(textWidth(font, painted?.text ?? '', 12)).toBeLessThanOrEqual(room);
      expect(textWidth(font, text.slice(0, prefix.length + 1) + '...', 12)).toBeGreaterThan(room);
    }
    expect(painted?.height).toBe(20);
  });

  test('an empty label paints nothing', () => {
    expect(paintRelationLabel(font, { text: ' \n ', width: 100, height: 20 })).toBeNull();
  });
});
