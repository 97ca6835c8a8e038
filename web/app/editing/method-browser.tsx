// The thinking-method browser, opened from the library and from the editor: moments to filter by,
// a search, the official methods and the user's own. Choosing one stores a new document built from
// it and opens it in this window with its root selected; the user's own methods can be removed here.

import { useEffect, useRef, useState } from 'preact/hooks';
import {
  METHOD_MOMENTS,
  documentFromSkeleton,
  listPersonalMethods,
  methodSkeleton,
  removePersonalMethod,
  searchOfficialMethods,
  searchPersonalMethods,
  type MethodMoment,
  type ThinkingMethod,
} from '../../editing/index';
import { defaultIdGenerator } from '../../model/index';
import { defaultRepository } from '../../persistence/index';
import { goToDocument } from '../app-address';
import { localStorageOrUndefined } from './local-storage';
import { useEscape } from './use-escape';
import './editing.css';

const START_FAILED = '未能从这个方法新建文档：';

/** Stores a new document built from the method and opens it, root selected; answers why not when it cannot. */
async function startFrom(method: ThinkingMethod): Promise<string | null> {
  try {
    const { document, sheetId, rootNodeId } = documentFromSkeleton(methodSkeleton(method), defaultIdGenerator, Date.now());
    await defaultRepository().save(document);
    goToDocument({ documentId: document.documentId, sheetId, nodeId: rootNodeId });
    return null;
  } catch (error) {
    return START_FAILED + (error instanceof Error ? error.message : String(error));
  }
}

/** The method browser as a dialog; `onClose` hands focus back to the screen that opened it. */
export function MethodBrowser({ onClose }: { onClose: () => void }) {
  useEscape(onClose);
  const [query, setQuery] = useState('');
  const [moment, setMoment] = useState<MethodMoment | 'all'>('all');
  const [personal, setPersonal] = useState(() => listPersonalMethods(localStorageOrUndefined()));
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const search = useRef<HTMLInputElement>(null);
  useEffect(() => search.current?.focus(), []);

  const official = searchOfficialMethods(query, moment);
  // Personal methods carry no moment: they show under every moment but only when searched for or unfiltered.
  const own = moment === 'all' ? searchPersonalMethods(personal, query) : [];

  const start = (method: ThinkingMethod) => {
    if (busy) return;
    setBusy(true);
    setMessage('正在新建文档…');
    void startFrom(method).then((failure) => {
      if (failure === null) return;
      setBusy(false);
      setMessage(failure);
    });
  };
  const remove = (id: string) => {
    const outcome = removePersonalMethod(localStorageOrUndefined(), id);
    if (outcome.ok) setPersonal(outcome.methods);
    setMessage(outcome.ok ? '已移除这个方法。' : outcome.reason);
    // The removed card took the focus with it.
    search.current?.focus();
  };

  return (
    <div class="editing-modal-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div
        class="method-browser"
        role="dialog"
        aria-modal="true"
        aria-label="从思考方法开始"
      >
        <h2>从思考方法开始</h2>
        <input
          ref={search}
          class="method-browser-search"
          type="search"
          placeholder="搜索方法"
          aria-label="搜索方法"
          value={query}
          onInput={(e) => setQuery((e.target as HTMLInputElement).value)}
        />
        <div class="method-browser-moments" role="group" aria-label="时刻">
          {[{ id: 'all' as const, label: '全部' }, ...METHOD_MOMENTS].map((m) => (
            <button key={m.id} type="button" aria-pressed={moment === m.id ? 'true' : 'false'} onClick={() => setMoment(m.id)}>
              {m.label}
            </button>
          ))}
        </div>
        {message && (
          <p class="method-browser-message" role="status">
            {message}
          </p>
        )}
        <div class="method-browser-lists">
          <section aria-label="官方方法">
            <h3>官方方法</h3>
            {official.length === 0 && <p class="method-browser-empty">没有匹配的方法</p>}
            {official.map((m) => (
              <article key={m.id} class="method-card" data-method-id={m.id}>
                <h4>{m.title}</h4>
                <p>{m.promise}</p>
                <ul>
                  {m.how.map((hint) => (
                    <li key={hint}>{hint}</li>
                  ))}
                </ul>
                <button type="button" disabled={busy} onClick={() => start(m)} aria-label={`用「${m.title}」开始`}>
                  开始
                </button>
              </article>
            ))}
          </section>
          {own.length > 0 && (
            <section aria-label="我的方法">
              <h3>我的方法</h3>
              {own.map((m) => (
                <article key={m.id} class="method-card" data-method-id={m.id}>
                  <h4>{m.title}</h4>
                  <p>{m.promise}</p>
                  <button type="button" disabled={busy} onClick={() => start(m)} aria-label={`用「${m.title}」开始`}>
                    开始
                  </button>
                  <button type="button" onClick={() => remove(m.id)} aria-label={`移除「${m.title}」`}>
                    移除
                  </button>
                </article>
              ))}
            </section>
          )}
        </div>
      </div>
    </div>
  );
}
