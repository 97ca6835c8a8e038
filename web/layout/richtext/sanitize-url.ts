// URL policy for links and images in titles and notes: only web and mail addresses survive.

import type { UrlKind } from './types';

const CONTROL_OR_SPACE = /[\u0000-\u001f\u007f\s]/;
const ALLOWED_SCHEME = /^(?:https?|mailto):/i;
const ANY_SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;
// A bare host: two or more dot-joined labels, then optionally a path, query or fragment.
const BARE_HOST = /^[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)+(?:[/?#].*)?$/s;

/** The URL to use for a link or image destination, or null when it must not be followed. */
export function sanitizeUrl(destination: string, kind: UrlKind): string | null {
  let url = destination.trim();
  if (url.length >= 2 && url.startsWith('<') && url.endsWith('>')) url = url.slice(1, -1).trim();
  if (url === '' || CONTROL_OR_SPACE.test(url)) return null;

  if (!ALLOWED_SCHEME.test(url)) {
    if (ANY_SCHEME.test(url) || url.startsWith('//')) return null;
    if (kind === 'image' || !BARE_HOST.test(url)) return null;
    url = 'https://' + url;
  }

  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return null;
  }
  const protocol = parsed.protocol.toLowerCase();
  if (kind === 'image') return protocol === 'http:' || protocol === 'https:' ? parsed.href : null;
  if (protocol === 'mailto:') return url;
  return protocol === 'http:' || protocol === 'https:' ? parsed.href : null;
}
