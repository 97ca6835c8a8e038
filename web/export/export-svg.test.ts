import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import type { Document, Node, Sheet, Theme } from '../model';
import { sampleDocument } from '../samples';
import { exportFontFromDisk } from '../test-fixtures/export-font-file';
import { oneSheetDocument } from '../test-fixtures/one-sheet-document';
import { exportSvg } from './export-svg';
import { roundedRectPath } from './scene-paths';
import { shortestNumber } from './shortest-number';

const loadFont = exportFontFromDisk;

function sheetOf(titles: string[], extra: Partial<Sheet> = {}, style?: Node['style']): Sheet {
  const nodes: Node[] = titles.map((title, index) => ({ id: `n${index}`, title, children: [], ...(style ? { style } : {}) }));
  nodes[0]!.children = nodes.slice(1).map((node) => node.id);
  return { id: 's', title: '图页', rootNodeId: 'n0', layout: { type: 'mindmap', direction: 'right' }, nodes, ...extra };
}

async function svgOf(document: Document): Promise<string> {
  const result = await exportSvg(document, { loadFont });
  if (!result.ok) throw new Error(result.message);
  expect(new TextDecoder().decode(result.bytes)).toBe(result.text);
  return result.text;
}

const count = (text: string, pattern: RegExp) => (text.match(pattern) ?? []).length;

describe('exportSvg', () => {
  it('writes a well-formed document of every sheet, text as shared glyph outlines only', async () => {
    const text = await svgOf(sampleDocument('sample-overview')!);
    execFileSync('xmllint', ['--noout', '-'], { input: text });
    const lines = text.split('\n');
    expect(lines[0]).toBe('<?xml version="1.0" encoding="UTF-8"?>');
    expect(lines[1]).toMatch(/^<svg xmlns="http:\/\/www.w3.org\/2000\/svg" xmlns:xlink="http:\/\/www.w3.org\/1999\/xlink" width="(\d+)" height="(\d+)" viewBox="0 0 \1 \2" role="img">$/);
    expect(lines[2]).toMatch(/^ {2}<title>.+<\/title>$/);
    expect(lines[3]).toBe('  <defs>');
    expect(lines.at(-2)).toBe('</svg>');
    expect(lines.at(-1)).toBe('');
    expect(count(text, /<text /g)).toBe(0);
    // Each glyph is defined once however often it is used, and every use refers to a definition.
    const defined = [...text.matchAll(/<path id="g(\d+)"/g)].map((match) => match[1]);
    expect(new Set(defined).size).toBe(defined.length);
    const used = new Set([...text.matchAll(/<use href="#g(\d+)" xlink:href="#g\1"/g)].map((match) => match[1]));
    expect([...used].sort()).toEqual([...defined].sort());
    // One heading per sheet, and relations are plain lines.
    expect(count(text, /<g aria-label="/g)).toBe(sampleDocument('sample-overview')!.sheets.length);
    expect(text).not.toMatch(/marker/);
  });

  it('shares one definition per distinct glyph between topics of the same characters', async () => {
    const text = await svgOf(oneSheetDocument(sheetOf(['甲乙', '甲乙'])));
    expect(count(text, /<path id="g/g)).toBe(2);
    expect(count(text, /<use /g)).toBe(4);
    // One line of `use` elements per text, placed by translate and flipped by scale.
    expect(text).toMatch(/\n {4}<use href="#g\d+" xlink:href="#g\d+" transform="translate\([\d.]+ [\d.]+\) scale\(([\d.]+) -\1\)" fill="#[0-9a-f]{6}"\/><use /);
  });

  it('writes text the font lacks in the system fonts, escaped, with no glyph table when nothing is drawable', async () => {
    const text = await svgOf(oneSheetDocument(sheetOf(['😀 & <b>\u0001'])));
    expect(text).not.toContain('<defs>');
    expect(count(text, /<text /g)).toBe(1);
    expect(text).toContain('text-anchor="middle" dominant-baseline="central">😀 &amp; &lt;b&gt;</text>');
    expect(text).toContain("font-family=\"-apple-system, BlinkMacSystemFont, &apos;PingFang SC&apos;");
    expect(text).toContain('<title>😀 &amp; &lt;b&gt;</title>');
    expect(text).not.toContain('\u0001');
    execFileSync('xmllint', ['--noout', '-'], { input: text });
  });

  it('draws a double border as two rectangles and a translucent colour as SVG 1.1 paint with an opacity', async () => {
    const theme: Theme = { id: 't', tokens: { 'node.border.style': 'double' } };
    const doubled = await svgOf(oneSheetDocument(sheetOf(['一']), { theme }));
    const group = /<g>\n {4}<title>一<\/title>\n((?: {4}.*\n)*?) {2}<\/g>/.exec(doubled)![1]!;
    expect(count(group, /<rect /g)).toBe(2);
    expect(group).toMatch(/<rect [^>]*rx="\d+(\.\d+)?" fill="none" stroke="#[0-9a-f]{6}" stroke-width="1"\/>/);

    const translucent = await svgOf(oneSheetDocument(sheetOf(['一'], {}, { backgroundColor: '#FF000080', color: '#00FF00' })));
    expect(translucent).toContain('fill="#ff0000" fill-opacity="0.5019607843137255"');
    expect(translucent).not.toMatch(/="#[0-9a-fA-F]{8}"/);
  });

  it('writes a colour that is not a hex colour as the fallback, never as it came', async () => {
    const hostile = await svgOf(oneSheetDocument(sheetOf(['一'], {}, { backgroundColor: 'red" onload="alert(1)', color: 'url(#x)' })));
    expect(hostile).not.toContain('onload');
    expect(hostile).not.toContain('url(');
    expect(hostile).toMatch(/<rect [^>]*fill="#e8f2ed" stroke="#173f32"/);
    execFileSync('xmllint', ['--noout', '-'], { input: hostile });
  });

  it('refuses without a font, reports the planner failures and stops when cancelled', async () => {
    const document = oneSheetDocument(sheetOf(Array.from({ length: 40 }, (_, index) => `主题 ${index}`)));
    expect(await exportSvg(document, { loadFont: () => Promise.reject(new Error('404')) })).toEqual({ ok: false, code: 'font-unavailable', message: '导出字体加载失败' });
    expect(await exportSvg(document, { loadFont, maxEdge: 10 })).toMatchObject({ ok: false, code: 'scene-too-large' });
    const abort = new AbortController();
    const seen: number[] = [];
    const result = await exportSvg(document, {
      loadFont,
      signal: abort.signal,
      onProgress: (done) => {
        seen.push(done);
        if (done === 16) abort.abort();
      },
    });
    expect(result).toEqual({ ok: false, code: 'cancelled', message: '导出已取消' });
    expect(seen).toEqual([0, 16]);
  });
});

describe('vector numbers and shapes', () => {
  it.each([
    [-0, '0'],
    [0.1 + 0.2, '0.30000000000000004'],
    [120, '120'],
    [1e-6, '0.000001'],
    [1e21, '1e+21'],
  ])('writes %d as %s', (value, text) => expect(shortestNumber(value)).toBe(text));

  it('draws a rounded rectangle with its radius limited to half a side', () => {
    const k = 0.5522847498307936 * 4;
    expect(roundedRectPath({ x: 0, y: 0, width: 20, height: 10 }, 4)).toBe(
      `M 4 0 H 16 C ${16 + k} 0 20 ${4 - k} 20 4 V 6 C 20 ${6 + k} ${16 + k} 10 16 10 H 4 C ${4 - k} 10 0 ${6 + k} 0 6 V 4 C 0 ${4 - k} ${4 - k} 0 4 0 Z`,
    );
    expect(roundedRectPath({ x: 0, y: 0, width: 20, height: 10 }, 50)).toMatch(/^M 5 0 H 15 C /);
    expect(roundedRectPath({ x: 1, y: 2, width: 3, height: 4 }, -2)).toBe('M 1 2 H 4 C 4 2 4 2 4 2 V 6 C 4 6 4 6 4 6 H 1 C 1 6 1 6 1 6 V 2 C 1 2 1 2 1 2 Z');
  });
});
