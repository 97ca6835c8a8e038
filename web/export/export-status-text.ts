// The status line shown after an export, by how its delivery ended.

import type { DeliveryOutcome } from './deliver-export';

/** The status text of a delivery outcome for the file. */
export function exportStatusText(outcome: DeliveryOutcome, fileName: string): string {
  switch (outcome) {
    case 'saved':
      return `已保存 ${fileName}`;
    case 'shared':
      return `系统导出操作已完成：${fileName}，请确认保存或接收结果`;
    case 'downloaded':
      return `已发起下载 ${fileName}，请在浏览器中确认保存结果`;
    case 'cancelled':
      return '导出已取消，原文档未改变。';
    case 'failed':
      return '导出未完成，请重试。原文档仍保留在本机。';
  }
}
