// Which source texts become links of an imported topic.

import { LINK_PATTERN } from '../model';
import type { Node } from '../model';

/** Whether `text` is an address a topic link may hold: http, https or mailto, well formed. */
export function isAcceptableLink(text: string): boolean {
  if (!LINK_PATTERN.test(text) || /[\u0000-\u001f\u007f]/.test(text)) return false;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return false;
  }
  return url.protocol === 'mailto:' || url.host !== '';
}

/** Adds `text` to the node's links when it is acceptable; false when it was refused. */
export function acceptLink(node: Node, text: string): boolean {
  if (!isAcceptableLink(text)) return false;
  const links = (node.links ??= []);
  if (!links.some((link) => link.href === text)) links.push({ href: text });
  return true;
}
