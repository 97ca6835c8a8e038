// The home screen: the documents stored on this machine (and the built-in examples), with the
// recent and mine tabs, the sort orders, the group filter, list and grid views, a search box, new
// document, and each row's actions. The shelf is shared with the other windows: their changes
// arrive as storage events and are merged in.

import { useEffect, useMemo, useState } from 'preact/hooks';
import { SAMPLES } from '../../samples/index';
import {
  defaultKeyValueStorage,
  defaultNamedLocks,
  defaultRepository,
  documentGroup,
  effectiveGroupFilter,
  isPinned,
  liveGroups,
  ShelfStorage,
  type GroupFilter,
  type LibraryViewMode,
} from '../../persistence/index';
import { migrateLibraryStatuses } from '../../search/index';
import { goToDocument } from '../app-address';
import { hostAvailable, setWindowTitle } from '../../host/index';
import { loadUiPrefs } from '../ui-prefs';
import { windowTitle } from '../window-title';
import { MethodBrowser } from '../editing/method-browser';
import { CaptureDialog } from './capture-dialog';
import { captureFromAddress } from './capture-address';
import { useContentSearch } from './content-search';
import { quickCapture, rememberTarget, rememberedTarget } from './quick-capture';
import { LibraryActions } from './library-actions';
import { backUpDocument, type BackupOutcome } from './back-up-document';
import { LibraryDialog, type DialogRequest } from './library-dialog';
import { LibraryList, type RowAction, type RowDecoration } from './library-list';
import { PAGE_SIZE, buildRows, visibleRows, type LibraryRow, type LibrarySort, type LibraryTab } from './library-rows';
import './library.css';

const TABS: ReadonlyArray<[LibraryTab, string]> = [
  ['recent', '最近打开'],
  ['mine', '我的脑图'],
];
const SORTS: ReadonlyArray<[LibrarySort, string]> = [
  ['updated', '最近更新'],
  ['opened', '最近打开'],
  ['title', '标题 A–Z'],
];
const DELETE_TEXT = '正文、编辑历史和待同步改动会从本机删除，无法撤销。请先导出备份；其他文档可能使用的附件暂不清理。';
const SAMPLE_TIME = '2026-01-01T00:00:00.000Z';

let shelfStorage: ShelfStorage | undefined;

/** This window's library shelf. */
function libraryShelf(): ShelfStorage {
  shelfStorage ??= new ShelfStorage(defaultKeyValueStorage(), defaultNamedLocks());
  return shelfStorage;
}

/** Re-renders whenever `subscribe` reports a change. */
function useChanges(subscribe: (listener: () => void) => () => void): number {
  const [version, setVersion] = useState(0);
  useEffect(() => subscribe(() => setVersion((v) => v + 1)), [subscribe]);
  return version;
}

/** The library of this machine; `onRestore` asks for a backup file to restore. See the file comment. */
export function LibraryScreen({ onRestore }: { onRestore?: () => void }) {
  const repository = defaultRepository();
  const shelves = libraryShelf();
  const actions = useMemo(() => new LibraryActions(repository, shelves), [repository, shelves]);
  const [hydrated, setHydrated] = useState(false);
  const [tab, setTab] = useState<LibraryTab>('recent');
  const [sortByTab, setSortByTab] = useState<Record<LibraryTab, LibrarySort>>({ recent: 'opened', mine: 'updated' });
  const [groupFilter, setGroupFilter] = useState<GroupFilter>('all');
  const [mode, setMode] = useState<LibraryViewMode>(() => shelves.viewMode());
  const [search, setSearch] = useState('');
  const [shown, setShown] = useState(PAGE_SIZE);
  const [failure, setFailure] = useState<string | null>(null);
  const [dialog, setDialog] = useState<DialogRequest | null>(null);
  const [capturing, setCapturing] = useState(false);
  const [browsingMethods, setBrowsingMethods] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  useChanges(repository.subscribe.bind(repository));
  useChanges(shelves.subscribe.bind(shelves));

  useEffect(() => {
    // The page title is the window title in a browser tab; the library names no document.
    document.title = windowTitle(null);
    if (hostAvailable()) void setWindowTitle(windowTitle(null)).catch(() => undefined);
    let live = true;
    void repository
      .hydrate()
      .catch(() => undefined)
      .then(() => live && setHydrated(true))
      // Older per-document status records are converted once the library is known; none: nothing happens.
      .then(() => migrateLibraryStatuses(defaultKeyValueStorage(), repository.list().map((entry) => entry.documentId)).catch(() => undefined))
      .then(() => captureFromAddress(repository, defaultKeyValueStorage()))
      .then((outcome) => {
        if (!live || !outcome) return;
        if (outcome.ok) setNotice(outcome.message);
        else setFailure(outcome.message);
      });
    const onStorage = (event: StorageEvent) => {
      if (shelves.concerns(event.key)) shelves.takeStored();
    };
    window.addEventListener('storage', onStorage);
    return () => {
      live = false;
      window.removeEventListener('storage', onStorage);
    };
  }, []);
  useEffect(() => setShown(PAGE_SIZE), [tab, groupFilter, search]);

  const shelf = shelves.shelf;
  const groups = liveGroups(shelf);
  const filter = effectiveGroupFilter(shelf, groupFilter);
  const sort = sortByTab[tab];
  const samples = SAMPLES.map((sample) => ({ id: sample.id, title: sample.title, updatedAt: SAMPLE_TIME }));
  const entries = repository.list();
  const content = useContentSearch(hydrated ? search : '', entries.map((entry) => entry.documentId));
  const contentMatches = useMemo(() => new Set(content.matches?.keys() ?? []), [content.matches]);
  const rows = visibleRows(
    buildRows(entries, samples),
    { tab, sort, groupFilter: filter, search, language: loadUiPrefs().language, contentMatches, contentSearchRunning: content.running },
    shelf,
    shelves.openingTimes(),
  );
  const page = rows.slice(0, shown);

  /** Runs an action; its failure becomes the library's one line. */
  const act = (run: () => Promise<string | null>) => {
    setFailure(null);
    setNotice(null);
    void run().then(setFailure, (error: unknown) => setFailure(error instanceof Error ? error.message : String(error)));
  };
  const backUp = (documentId: string) => backUpDocument(repository, documentId);
  const showBackup = ({ failed, line }: BackupOutcome) => {
    setNotice(failed ? null : line);
    setFailure(failed ? line : null);
  };
  const open = (row: LibraryRow) => {
    actions.noteOpened(row.id);
    goToDocument({ documentId: row.id });
  };
  const viewedGroup = filter !== 'all' && filter !== 'pinned' && filter !== 'ungrouped' ? filter : null;
  const nameDialog = (title: string, confirmLabel: string, value: string, confirm: (name: string) => Promise<string | null>) =>
    setDialog({ title, field: { label: '分组名称', value }, confirmLabel, confirm });

  const actionsOf = (row: LibraryRow): RowAction[] => {
    const list: RowAction[] = [{ label: '打开', run: () => open(row) }];
    if (row.isLocal) {
      list.push({
        label: '重命名…',
        run: () => setDialog({ title: '重命名文档', field: { label: '文档名称', value: row.title }, confirmLabel: '重命名', confirm: (title) => actions.rename(row.id, title) }),
      });
    }
    list.push({ label: '创建副本', run: () => act(() => actions.duplicate(row.id, viewedGroup)) });
    list.push({ label: isPinned(shelf, row.id) ? '取消置顶' : '置顶', run: () => act(() => actions.togglePin(row.id)) });
    if (groups.length > 0) {
      list.push({
        label: '移至分组…',
        run: () =>
          setDialog({
            title: '移至分组',
            choices: groups.map((group) => ({ value: group.id, label: group.name })),
            confirmLabel: '移入',
            confirm: (groupId) => actions.moveToGroup(row.id, groupId),
          }),
      });
    }
    if (documentGroup(shelf, row.id)) list.push({ label: '移出分组', run: () => act(() => actions.moveToGroup(row.id, null)) });
    list.push({ label: '新建分组并移入', run: () => nameDialog('新建分组并移入', '创建并移入', '', (name) => actions.createGroup(name, row.id)) });
    if (row.isLocal) {
      list.push({ label: '导出备份…', run: () => void backUp(row.id).then(showBackup) });
      list.push({
        label: '删除…',
        danger: true,
        run: () =>
          setDialog({
            title: '删除这份本机文档？',
            text: DELETE_TEXT,
            confirmLabel: '删除本机文档',
            danger: true,
            aside: { label: '导出备份', run: async () => (await backUp(row.id)).line },
            confirm: async () => {
              const outcome = await actions.remove(row.id);
              setFailure(outcome);
              return null;
            },
          }),
      });
    }
    return list;
  };
  const decorate = (row: LibraryRow): RowDecoration => ({
    pinned: isPinned(shelf, row.id),
    groupName: documentGroup(shelf, row.id)?.name,
    hits: content.matches?.get(row.id)?.map((hit) => ({
      key: `${hit.sheetId}/${hit.nodeId}`,
      text: [...hit.path, hit.title].join(' › '),
      open: () => {
        actions.noteOpened(row.id);
        goToDocument({ documentId: row.id, sheetId: hit.sheetId, nodeId: hit.nodeId });
      },
    })),
  });

  return (
    <div class="library">
      <header class="library-header">
        <div class="library-tabs" role="tablist" aria-label="文档范围">
          {TABS.map(([id, label]) => (
            <button key={id} type="button" role="tab" aria-selected={tab === id ? 'true' : 'false'} onClick={() => setTab(id)}>
              {label}
            </button>
          ))}
        </div>
        <input
          class="library-search"
          type="search"
          aria-label="搜索文档"
          placeholder="搜索标题和正文"
          value={search}
          onInput={(event) => setSearch((event.target as HTMLInputElement).value)}
        />
        <button type="button" onClick={() => setCapturing(true)}>
          快速记录
        </button>
        {onRestore && (
          <button type="button" onClick={onRestore}>
            从备份恢复…
          </button>
        )}
        <button type="button" onClick={() => setBrowsingMethods(true)}>
          从思考方法开始
        </button>
        <button type="button" class="library-primary" onClick={() => goToDocument({ documentId: 'new' })}>
          新建脑图
        </button>
      </header>
      <div class="library-toolbar" role="toolbar" aria-label="文档库工具栏">
        <label>
          排序
          <select aria-label="排序" value={sort} onChange={(event) => setSortByTab({ ...sortByTab, [tab]: (event.target as HTMLSelectElement).value as LibrarySort })}>
            {SORTS.map(([id, label]) => (
              <option key={id} value={id}>
                {label}
              </option>
            ))}
          </select>
        </label>
        <label>
          分组
          <select aria-label="分组" value={filter} onChange={(event) => setGroupFilter((event.target as HTMLSelectElement).value)}>
            <option value="all">全部文档</option>
            <option value="pinned">已置顶</option>
            <option value="ungrouped">未分组</option>
            {groups.map((group) => (
              <option key={group.id} value={group.id}>
                {group.name}
              </option>
            ))}
          </select>
        </label>
        <button type="button" onClick={() => nameDialog('新建分组', '创建', '', (name) => actions.createGroup(name))}>
          新建分组…
        </button>
        {viewedGroup !== null && (
          <>
            <button
              type="button"
              onClick={() => nameDialog('重命名分组', '重命名', groups.find((g) => g.id === viewedGroup)?.name ?? '', (name) => actions.renameGroup(viewedGroup, name))}
            >
              重命名分组…
            </button>
            <button
              type="button"
              onClick={() =>
                setDialog({
                  title: '解散分组',
                  text: '解散后，分组中的文档会移出分组，文档本身不受影响。',
                  confirmLabel: '解散分组',
                  danger: true,
                  confirm: () => actions.dissolveGroup(viewedGroup),
                })
              }
            >
              解散分组…
            </button>
          </>
        )}
        <div class="library-view-mode" role="group" aria-label="视图">
          {(['list', 'grid'] as const).map((value) => (
            <button
              key={value}
              type="button"
              aria-pressed={mode === value ? 'true' : 'false'}
              onClick={() => {
                setMode(value);
                shelves.setViewMode(value);
              }}
            >
              {value === 'list' ? '列表' : '网格'}
            </button>
          ))}
        </div>
      </div>
      {(content.running || content.notice) && (
        <p class="library-status" role="status">
          {content.notice ?? `正在搜索正文 ${content.progress ? `${content.progress.completed}/${content.progress.total}` : ''}`}
        </p>
      )}
      {notice && (
        <p class="library-status" role="status">
          {notice}
        </p>
      )}
      {failure && (
        <p class="library-failure" role="alert">
          {failure}
        </p>
      )}
      {!hydrated && (
        <p class="library-status" role="status">
          正在读取本机文档…
        </p>
      )}
      {rows.length === 0 ? (
        hydrated && (
          <p class="library-empty" role="status">
            {search.trim() !== '' ? '没有找到匹配的文档' : tab === 'recent' ? '还没有本机文档，新建一份脑图开始吧。' : '这里还没有文档'}
          </p>
        )
      ) : (
        <LibraryList rows={page} mode={mode} decorate={decorate} actionsOf={actionsOf} onOpen={open} />
      )}
      {rows.length > shown && (
        <button type="button" class="library-more" onClick={() => setShown(shown + PAGE_SIZE)}>
          显示更多（还有 {rows.length - shown} 份）
        </button>
      )}
      {dialog && <LibraryDialog request={dialog} onClose={() => setDialog(null)} />}
      {browsingMethods && <MethodBrowser onClose={() => setBrowsingMethods(false)} />}
      {capturing && (
        <CaptureDialog
          documents={entries.filter((entry) => !entry.isBuiltinExample)}
          target={rememberedTarget(defaultKeyValueStorage())}
          onClose={() => setCapturing(false)}
          capture={async (input, target) => {
            const outcome = await quickCapture(repository, input, target);
            if (!outcome.ok) return outcome.message;
            rememberTarget(defaultKeyValueStorage(), outcome.recovered ? null : target);
            setNotice(outcome.message);
            return null;
          }}
        />
      )}
    </div>
  );
}
