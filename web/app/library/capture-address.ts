// A capture that arrives through the page address (`text`, `title` or `capture`, and `url`; a
// share from elsewhere or the home screen's own link): saved like a capture typed on the home
// screen, after which those parameters leave the address. On failure they stay, so that a reload
// tries again.

import type { DocumentRepository, KeyValueStorage } from '../../persistence/index';
import { quickCapture, rememberedTarget, type CaptureOutcome } from './quick-capture';

const CAPTURE_PARAMETERS = ['text', 'title', 'capture', 'url'] as const;
/** Read when the target was unavailable and the line went to the recovery inbox. */
export const ADDRESS_RECOVERED = '目标不可用，内容已保存到本地恢复收件箱。';
/** Read when an address capture was not saved. */
export const ADDRESS_FAILED = '快速记录未保存。内容仍保留在当前链接中，可重新加载重试或复制后手动保存。';

/** Saves the capture the address carries, if any; answers what the user reads, or null when there was none. */
export async function captureFromAddress(repository: DocumentRepository, storage: KeyValueStorage): Promise<CaptureOutcome | null> {
  const url = new URL(window.location.href);
  const query = url.searchParams;
  if (!CAPTURE_PARAMETERS.some((name) => query.has(name))) return null;
  const text = query.get('text') ?? query.get('title') ?? query.get('capture') ?? '';
  const outcome = await quickCapture(repository, { text, url: query.get('url') ?? '' }, rememberedTarget(storage));
  if (!outcome.ok) return { ...outcome, message: ADDRESS_FAILED };
  for (const name of CAPTURE_PARAMETERS) query.delete(name);
  window.history.replaceState(window.history.state, '', url);
  return outcome.recovered ? { ...outcome, message: ADDRESS_RECOVERED } : outcome;
}
