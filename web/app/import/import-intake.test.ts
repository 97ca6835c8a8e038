import { describe, expect, it } from 'vitest';
import { hostFileBytes } from './import-intake';

describe('files handed over by the host', () => {
  it.each([
    ['plain Base64', 'QUJD', { ok: true, bytes: new Uint8Array([65, 66, 67]) }],
    ['Base64 broken across lines', 'QU\nJD\r\n', { ok: true, bytes: new Uint8Array([65, 66, 67]) }],
    ['an empty file', '', { ok: true, bytes: new Uint8Array() }],
    ['text that is not Base64', 'Q!==', { ok: false, message: '无法读取外部传入的文件内容。' }],
  ])('%s', (_, text, expected) => expect(hostFileBytes(text)).toEqual(expected));

  it('refuses more than 50 MiB by the length of the text, before decoding it', () => {
    // 52,428,800 bytes are 69,905,068 characters; these are not even valid Base64.
    expect(hostFileBytes(`${'!'.repeat(69_905_067)}=`)).toEqual({ ok: false, message: '无法读取外部传入的文件内容。' });
    expect(hostFileBytes('!'.repeat(69_905_072))).toEqual({ ok: false, message: '文件超过 50 MiB 导入上限，尚未读取' });
  });
});
