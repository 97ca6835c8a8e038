// A topic's links in the property panel: add, edit, open and remove them. An address is read the
// way note links are (a bare host name gets https) and must pass the model's link rule before it is
// written; a stored link the policy refuses stays as data, is never opened, and says why.

import { useState } from 'preact/hooks';
import { sanitizeUrl } from '../../layout/index';
import { checkLinks, type Link } from '../../model/index';
import type { EditorSession } from '../../editing/index';
import { linkRefusal, openTopicLink } from './open-link';
import { FieldError } from './field-error';

/** Why an address typed by the user is not taken. */
export const LINK_REFUSED = '只能添加 http、https 或 mailto 链接';

/** The links after one is added or replaced, or why the address is refused. */
export function withLink(links: readonly Link[], index: number, href: string, label: string): { ok: true; links: Link[] } | { ok: false; message: string } {
  const address = sanitizeUrl(href, 'link');
  if (address === null) return { ok: false, message: LINK_REFUSED };
  const link: Link = label.trim() === '' ? { href: address } : { href: address, label: label.trim() };
  const next = [...links];
  next.splice(index, index < links.length ? 1 : 0, link);
  const checked = checkLinks(next);
  return checked.ok ? { ok: true, links: checked.value } : checked;
}

/** One stored link: its address and label as fields, open and remove. */
function LinkRow({ link, index, onSave, onRemove, say }: { link: Link; index: number; onSave: (href: string, label: string) => string | null; onRemove: () => void; say: (m: string | null) => void }) {
  const [href, setHref] = useState(link.href);
  const [label, setLabel] = useState(link.label ?? '');
  const [error, setError] = useState<string | null>(null);
  const refusal = linkRefusal(link.href);
  const save = () => {
    if (href === link.href && label === (link.label ?? '')) return;
    setError(onSave(href, label));
  };
  return (
    <li class="link-row" data-link-refused={refusal !== null ? 'true' : undefined}>
      <input type="text" aria-label={`链接 ${index + 1} 地址`} value={href} onInput={(e) => setHref(e.currentTarget.value)} onBlur={save} onKeyDown={(e) => e.key === 'Enter' && save()} />
      <input type="text" aria-label={`链接 ${index + 1} 名称`} placeholder="名称（可选）" value={label} onInput={(e) => setLabel(e.currentTarget.value)} onBlur={save} onKeyDown={(e) => e.key === 'Enter' && save()} />
      <button type="button" disabled={refusal !== null} title={refusal ?? link.href} onClick={() => void openTopicLink(link.href).then(say)}>
        打开
      </button>
      <button type="button" aria-label={`删除链接 ${index + 1}`} onClick={onRemove}>
        删除
      </button>
      <FieldError message={error ?? refusal} />
    </li>
  );
}

/** The links of one topic; each change is one undo step. */
export function LinkControls({ session, nodeId, links, say }: { session: EditorSession; nodeId: string; links: readonly Link[]; say: (message: string | null) => void }) {
  const [href, setHref] = useState('');
  const [error, setError] = useState<string | null>(null);
  const save = (index: number, address: string, label: string): string | null => {
    const next = withLink(links, index, address, label);
    if (!next.ok) return next.message;
    const result = session.setLinks(nodeId, next.links);
    return result.ok ? null : result.message;
  };
  const add = () => {
    const refused = save(links.length, href, '');
    setError(refused);
    if (refused === null) setHref('');
  };
  return (
    <fieldset class="link-controls">
      <legend>链接</legend>
      <ul>
        {links.map((link, i) => (
          <LinkRow
            key={`${nodeId}:${i}:${link.href}`}
            link={link}
            index={i}
            say={say}
            onSave={(address, label) => save(i, address, label)}
            onRemove={() => {
              const result = session.setLinks(nodeId, links.filter((_, j) => j !== i));
              say(result.ok ? null : result.message);
            }}
          />
        ))}
      </ul>
      <div class="link-add">
        <input
          type="text"
          aria-label="新链接地址"
          placeholder="https://…"
          value={href}
          aria-invalid={error !== null ? 'true' : 'false'}
          onInput={(e) => setHref(e.currentTarget.value)}
          onKeyDown={(e) => e.key === 'Enter' && add()}
        />
        <button type="button" onClick={add}>
          添加链接
        </button>
      </div>
      <FieldError message={error} />
    </fieldset>
  );
}
