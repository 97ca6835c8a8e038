// Opening a topic's link: only addresses the link policy accepts leave the application, through
// the host's browser hand-off (a new referrer-free browsing context in a plain page). A refusal
// comes back as a line to show, never as a silent failure.

import { sanitizeUrl } from '../../layout/index';
import { hostErrorText, openExternalUrl } from '../../host/index';

/** Why the host refused an address, by its code. */
const HOST_REFUSALS: Readonly<Record<string, string>> = {
  URL_INVALID: '链接地址无效，未打开',
  URL_SCHEME_NOT_ALLOWED: '只能打开 http、https 或 mailto 链接',
  URL_HOST_REQUIRED: '链接缺少主机名，未打开',
};

/** Why a stored link is never opened, or null when it may be. */
export function linkRefusal(href: string): string | null {
  return sanitizeUrl(href, 'link') === null ? '此链接的地址不被允许打开（只能打开 http、https 或 mailto 链接），已作为文字保留' : null;
}

/** Opens a link; answers the line to show when it was refused, or null once handed on. */
export async function openTopicLink(href: string): Promise<string | null> {
  const refused = linkRefusal(href);
  if (refused !== null) return refused;
  try {
    await openExternalUrl(sanitizeUrl(href, 'link')!);
    return null;
  } catch (error) {
    const code = hostErrorText(error);
    return HOST_REFUSALS[code] ?? `未能打开链接：${code}`;
  }
}
