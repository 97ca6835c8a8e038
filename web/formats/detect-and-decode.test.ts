import { readFileSync } from 'node:fs';
import { zipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { decodeText } from './decode-text';
import { detectFormat, refineDetection } from './detect-format';
import { importFile } from './import-file';
import { IMPORT_LIMITS } from './import-limits';

const text = (value: string) => new TextEncoder().encode(value);
const realFile = (name: string) => new Uint8Array(readFileSync(new URL(`../test-fixtures/real-files/${name}`, import.meta.url)));
const zip = zipSync({ 'x.txt': text('x') });
const utf16le = (value: string) => new Uint8Array([0xff, 0xfe, ...new Uint8Array(Uint16Array.from(value, (c) => c.charCodeAt(0)).buffer)]);

describe('format detection', () => {
  it.each([
    [zip, 'a.nodera', 'nodera-package', ['ZIP 文件头', '扩展名 .nodera']],
    [zip, 'A.XMIND', 'xmind', ['ZIP 文件头', '扩展名 .xmind']],
    [zip, 'a.zip', 'unknown', ['ZIP 文件头', '需要列出归档项后判断']],
    [text(' {"format" : "nodera"}'), 'data.txt', 'nodera-json', ['JSON 对象', '含 format: nodera']],
    [new Uint8Array([0xef, 0xbb, 0xbf, ...text('{"format":"nodera"}')]), 'data.txt', 'nodera-json', ['JSON 对象', '含 format: nodera']],
    [text('{}'), 'x.NODERA.json', 'nodera-json', ['JSON 对象', '扩展名 .nodera.json']],
    [text('{}'), 'x.json', 'unknown', ['JSON 对象']],
    [text('<?xml version="1.0"?><fm:map version="1.0.1">'), 'x', 'freemind', ['XML 文本', '含 <map> 根元素']],
    [utf16le('<opml version="2.0">'), 'x.xml', 'opml', ['XML 文本', '含 <opml> 根元素']],
    [text('<mapping>'), 'x.opml', 'opml', ['XML 文本', '扩展名 .opml']],
    [text('just words'), 'x.mm', 'freemind', ['扩展名 .mm']],
    [text('words'), 'x.Markdown', 'markdown', ['扩展名 Markdown']],
    [text('intro\n## 标题\n'), 'x.txt', 'markdown', ['文本含标题或列表标记']],
    [text('12) item'), 'x.txt', 'markdown', ['文本含标题或列表标记']],
    [text('#no space'), 'x.txt', 'unknown', ['没有匹配的特征']],
    [text('plain'), 'map.nodera', 'unknown', ['没有匹配的特征']],
  ])('detects %#', (head, fileName, format, reasons) => {
    expect(detectFormat(head, fileName)).toEqual({ format, reasons });
  });

  it('settles a ZIP by its entry names and a JSON head by the whole file', () => {
    const zipDetection = detectFormat(zip, 'x.zip');
    const pack = zipSync({ 'document.json': text('{}') });
    expect(refineDetection(pack, zipDetection, IMPORT_LIMITS).format).toBe('nodera-package');
    expect(refineDetection(zipSync({ 'Thumbnails/a.png': text('x'), 'content.json': text('[]') }), zipDetection, IMPORT_LIMITS).format).toBe('xmind');
    expect(refineDetection(zip, zipDetection, IMPORT_LIMITS).format).toBe('unknown');
    const late = text(`{"padding":"${'x'.repeat(5000)}","format":"nodera"}`);
    expect(refineDetection(late, detectFormat(late.subarray(0, 4096), 'x.json'), IMPORT_LIMITS).format).toBe('nodera-json');
  });
});

describe('text decoding', () => {
  const gbkText = new TextDecoder().decode(realFile('gbk-utf8.txt'));
  it.each([
    ['GBK from another program', realFile('gbk.txt'), {}, { ok: true, text: gbkText, encoding: 'gb18030', fallback: true }],
    ['GB18030', realFile('gb18030.txt'), {}, { ok: true, text: new TextDecoder().decode(realFile('gb18030-utf8.txt')), encoding: 'gb18030', fallback: true }],
    ['UTF-8', realFile('gbk-utf8.txt'), {}, { ok: true, text: gbkText, encoding: 'utf-8', fallback: false }],
    ['UTF-16 with a byte-order mark', realFile('utf16-bom.txt'), {}, { ok: true, text: gbkText, encoding: 'utf-16le', fallback: false }],
    ['UTF-16LE without a mark', realFile('utf16le-no-bom.txt'), {}, { ok: false, message: '文件不是有效的文本编码，无法导入' }],
    ['UTF-16BE without a mark', realFile('utf16be-no-bom.txt'), {}, { ok: false, message: '文件不是有效的文本编码，无法导入' }],
    ['a broken UTF-8 mark', new Uint8Array([0xef, 0xbb, 0xbf, 0xff]), {}, { ok: false, message: '文件不是有效的 UTF-8 编码' }],
    ['an odd UTF-16BE', new Uint8Array([0xfe, 0xff, 0, 0x41, 0]), {}, { ok: false, message: '文件不是有效的 UTF-16BE 编码' }],
    ['a NUL in UTF-8', text('a\0b'), {}, { ok: false, message: '文件不是有效的文本编码，无法导入' }],
    ['XML in windows-1252', new Uint8Array([...text('<?xml version="1.0" encoding="Windows-1252"?><a>'), 0xe9, ...text('</a>')]), { xml: true }, { ok: true, text: '<?xml version="1.0" encoding="Windows-1252"?><a>é</a>', encoding: 'windows-1252', fallback: true }],
    ['XML declaring UTF8', text("<?xml version='1.0' encoding='UTF8'?><a/>"), { xml: true }, { ok: true, text: "<?xml version='1.0' encoding='UTF8'?><a/>", encoding: 'utf8', fallback: false }],
    ['XML in an unknown encoding', text('<?xml version="1.0" encoding="x-klingon"?><a/>'), { xml: true }, { ok: false, message: '不支持的 XML 字符编码：x-klingon' }],
    ['XML that is not what it declares', new Uint8Array([...text('<?xml version="1.0" encoding="utf-8"?>'), 0xc4, 0xe3]), { xml: true }, { ok: false, message: '文件无法按 XML 声明的 utf-8 编码解码' }],
  ])('%s', (_, bytes, options, expected) => {
    expect(decodeText(bytes, options)).toEqual(expected);
  });
});

describe('importFile', () => {
  it('hands each detected format to its importer, and refuses unknown files with the reasons', async () => {
    const xmind = zipSync({ 'content.json': text(JSON.stringify([{ id: 's', title: '图', rootTopic: { id: 'r', title: '根', children: { attached: [{ id: 'c', title: '子' }] } } }])) });
    for (const [bytes, fileName, format, titles] of [
      [text('<opml version="2.0"><head><title>根</title></head><body><outline text="子"/></body></opml>'), 'a.opml', 'opml', ['根', '子']],
      [text('# 根\n\n## 子\n'), 'a.md', 'markdown', ['根', '子']],
      [text('<map version="1.0.1"><node TEXT="根"><node TEXT="子"/></node></map>'), 'a.mm', 'freemind', ['根', '子']],
      [xmind, 'a.xmind', 'xmind', ['根', '子']],
    ] as const) {
      const result = await importFile(bytes, { fileName });
      if (!result.ok) throw new Error(`${fileName}: ${JSON.stringify(result.report.issues)}`);
      const made = result.document.sheets[0]!.nodes.map((node) => node.title);
      expect([result.format, made[0], made.at(-1), result.original.bytes]).toEqual([format, ...titles, bytes]);
    }
    const unknown = await importFile(text('plain'), { fileName: 'map.nodera' });
    expect(unknown).toMatchObject({ ok: false, code: 'format-unknown', format: 'unknown' });
    expect(unknown.report.issues[0]!.message).toBe('无法识别格式（探测：没有匹配的特征）');
  });
});
