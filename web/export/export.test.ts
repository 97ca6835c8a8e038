import { describe, expect, it } from 'vitest';
import { deliverExport, lastDeliveryFailure, toBase64, type DeliveryTarget } from './deliver-export';
import { fileNameBase } from './file-name-base';

describe('file name base', () => {
  it.each([
    ['季度 Plan: Q3/Q4', '季度-Plan-Q3-Q4'],
    ['  --笔记与公式--  ', '笔记与公式'],
    ['!!!', 'nodera-export'],
    ['', 'nodera-export'],
    ['a'.repeat(70), 'a'.repeat(64)],
    ['한국어 text', 'text'],
  ])('%j gives %j', (title, base) => expect(fileNameBase(title)).toBe(base));
});

describe('deliverExport', () => {
  const file = (length: number) => ({ fileName: 'a.nodera', bytes: new Uint8Array(length).map((_, i) => i * 31), mimeType: 'application/vnd.nodera+zip' });
  const host = (answer: () => Promise<{ kind: string }>): DeliveryTarget & { calls: { suggestedName: string; bytesBase64: string }[] } => {
    const calls: { suggestedName: string; bytesBase64: string }[] = [];
    return { kind: 'host', calls, saveAtomically: (request) => (calls.push(request), answer()) };
  };

  it('sends the whole file as one Base64 text built piece by piece', async () => {
    const target = host(async () => ({ kind: 'saved' }));
    const bytes = file(24_576 * 2 + 5).bytes;
    expect(await deliverExport({ ...file(0), bytes }, target)).toBe('saved');
    expect(target.calls[0]!.bytesBase64).toBe(Buffer.from(bytes).toString('base64'));
    expect(toBase64(new Uint8Array([1, 2]))).toBe('AQI=');
  });

  it('refuses more than 64 MiB without calling the host, and maps the host answers', async () => {
    const target = host(async () => ({ kind: 'saved' }));
    expect(await deliverExport(file(67_108_865), target)).toBe('failed');
    expect(target.calls).toHaveLength(0);
    expect(lastDeliveryFailure()).toEqual({ code: 'EXPORT_TOO_LARGE', copy: '文件超过 64 MiB，安装版暂不支持一次导出这么大的文件。' });
    expect(await deliverExport(file(3), host(async () => ({ kind: 'cancelled' })))).toBe('cancelled');
    expect(lastDeliveryFailure()).toBeNull();
    expect(await deliverExport(file(3), host(() => Promise.reject('rename: Permission denied')))).toBe('failed');
    expect(lastDeliveryFailure()).toEqual({ code: 'rename: Permission denied', copy: '无法写入所选文件，请重新选择保存位置。' });
    expect(await deliverExport(file(3), host(() => Promise.reject('EXPORT_TOO_LARGE')))).toBe('failed');
    expect(lastDeliveryFailure()?.copy).toBe('文件超过 64 MiB，安装版暂不支持一次导出这么大的文件。');
  });
});
