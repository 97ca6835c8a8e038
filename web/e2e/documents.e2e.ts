// Documents survive: what is built in a window is in the browser database at once, comes back on
// reload, opens again from the library, and reaches the other windows of the same document while
// they edit it too.
import type { BrowserContext, Page } from 'playwright-core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { appUrl, collectPageErrors, useChromium } from './harness';

let context: BrowserContext;
let errors: string[];

const browser = useChromium();
beforeEach(async () => {
  context = await browser().newContext();
  errors = [];
});
afterEach(async () => {
  await context.close();
});

const MAP_TOPIC = '[data-view="mindmap"] [data-node-id]';

async function openPage(query: string): Promise<Page> {
  const page = await context.newPage();
  errors.push(...collectPageErrors(page));
  await page.goto(appUrl(query));
  await page.waitForSelector(MAP_TOPIC);
  if (query === '?doc=new') await leaveRootTitle(page);
  return page;
}

/** A new document opens with its root's title in the editor; these tests start from the map. */
async function leaveRootTitle(page: Page): Promise<void> {
  await page.waitForSelector('.title-editor:focus');
  await page.keyboard.press('Escape');
}

/** The document id in the page's address. */
function documentIdOf(page: Page): string {
  return new URL(page.url()).searchParams.get('doc') ?? '';
}

/** Waits until every change of the page is in the browser database. */
async function saved(page: Page): Promise<void> {
  await page.waitForSelector('.workspace[data-save-state="saved"]');
}

/** The titles of the map's topics, sorted. */
async function mapTitles(page: Page): Promise<string[]> {
  return (await page.locator(MAP_TOPIC).allTextContents()).sort();
}

function root(page: Page) {
  return page.locator(`${MAP_TOPIC}.map-topic--root`);
}

function topic(page: Page, title: string) {
  return page.locator(MAP_TOPIC).filter({ hasText: new RegExp(`^${title}$`) });
}

/** Adds a child with this title to the topic with the given title (or the root when null). */
async function addChild(page: Page, parent: string | null, title: string): Promise<void> {
  await (parent === null ? root(page) : topic(page, parent)).click();
  await page.keyboard.press('Tab');
  await page.keyboard.type(title);
  await page.keyboard.press('Enter');
}

/** The outline's row count (it draws only the rows in view, in a box as tall as all of them) and its last row's title. */
async function outlineExtent(page: Page): Promise<{ rows: number; last: string }> {
  await page.getByRole('button', { name: '大纲', exact: true }).click();
  await page.waitForSelector('[data-view="outline"] [role="treeitem"]');
  await page.evaluate(() => {
    const frame = document.querySelector<HTMLElement>('[data-view="outline"]')!;
    frame.scrollTop = frame.scrollHeight;
  });
  await page.waitForTimeout(100);
  return page.evaluate(() => {
    const rows = [...document.querySelectorAll<HTMLElement>('[data-view="outline"] [role="treeitem"]')].map((row) => ({ top: parseFloat(row.style.top), title: row.textContent!.replace(/[▸▾]/g, '') }));
    rows.sort((a, b) => a.top - b.top);
    const height = rows[1]!.top - rows[0]!.top;
    const total = document.querySelector<HTMLElement>('[data-view="outline"] .outline-sizer')!.offsetHeight;
    return { rows: Math.round(total / height), last: rows[rows.length - 1]!.title };
  });
}

/** The document's stored log (sequence and encoding of each record) and its checkpoint's encoding, read in the page. */
function storedLog(page: Page, documentId: string): Promise<{ records: Array<[number, string]>; checkpoint: string | null }> {
  return page.evaluate(
    (id) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('nodera-documents');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const tx = db.transaction(['updates', 'checkpoints'], 'readonly');
          const updates = tx.objectStore('updates').index('byDocument').getAll(id);
          const checkpoint = tx.objectStore('checkpoints').get(id);
          tx.oncomplete = () => {
            db.close();
            const records = (updates.result as Array<{ sequence: number; encoding: string }>).map((r): [number, string] => [r.sequence, r.encoding]);
            resolve({ records: records.sort((a, b) => a[0] - b[0]), checkpoint: (checkpoint.result as { encoding: string } | undefined)?.encoding ?? null });
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
    documentId,
  );
}

/** Whether the document's checkpoint holds a stored projection; `remove` takes it out first (as a version before it stored one). */
function storedProjection(page: Page, documentId: string, action: 'keep' | 'remove'): Promise<boolean> {
  return page.evaluate(
    ({ id, action }) =>
      new Promise<boolean>((resolve, reject) => {
        const open = indexedDB.open('nodera-documents');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const tx = db.transaction('checkpoints', 'readwrite');
          const store = tx.objectStore('checkpoints');
          let held = false;
          const reading = store.get(id);
          reading.onsuccess = () => {
            const record = reading.result as { projection?: unknown } | undefined;
            held = record?.projection !== undefined;
            if (record && action === 'remove') {
              delete record.projection;
              store.put(record);
            }
          };
          tx.oncomplete = () => {
            db.close();
            resolve(held);
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
    { id: documentId, action },
  );
}

describe('documents kept in the browser database', () => {
  it('keeps a map built in a new document: its id takes the place of "new" in the address, and it comes back on reload and from the library', async () => {
    const page = await openPage('?doc=new');
    await root(page).click();
    await page.keyboard.press('F2');
    await page.keyboard.type('计划');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    await page.keyboard.type('甲');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.type('乙');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    await page.keyboard.type('乙一');
    await page.keyboard.press('Enter');
    const documentId = documentIdOf(page);
    expect(documentId).toMatch(/^doc-/);
    expect(page.url()).toBe(appUrl(`?doc=${documentId}`));
    const built = await mapTitles(page);
    expect(built).toEqual(['乙', '乙一', '甲', '计划'].sort());
    await saved(page);

    await page.reload();
    await page.waitForSelector(MAP_TOPIC);
    expect(await mapTitles(page)).toEqual(built);
    // The parent of 乙一 is still 乙: collapsing 乙 hides it.
    await page.locator(`[data-collapse-for="${await topic(page, '乙').getAttribute('data-node-id')}"]`).click();
    expect(await mapTitles(page)).toEqual(['乙', '甲', '计划'].sort());

    await page.goto(appUrl());
    await page.locator('.library-row-open', { hasText: '计划' }).click();
    await page.waitForSelector(MAP_TOPIC);
    expect(await mapTitles(page)).toEqual(built);
    expect(await page.title()).toContain('计划');
    expect(errors).toEqual([]);
  });

  it('opens a document stored as portable JSON and migrates it on its first save', async () => {
    const page = await openPage('?doc=sample-notes');
    const documentId = 'legacy-map';
    await page.evaluate(
      (id) =>
        new Promise<void>((resolve, reject) => {
          const document = {
            format: 'nodera',
            formatVersion: '0.1.0',
            documentId: id,
            title: '旧版导图',
            createdAt: '2025-06-01T00:00:00.000Z',
            updatedAt: '2025-06-01T00:00:00.000Z',
            sheets: [
              {
                id: 'sheet-1',
                title: '图页',
                rootNodeId: 'root',
                layout: { type: 'mindmap', direction: 'right' },
                nodes: [
                  { id: 'root', title: '旧版中心', children: ['a'] },
                  { id: 'a', title: '旧版分支', children: [] },
                ],
                relations: [],
              },
            ],
            assets: [],
          };
          const open = indexedDB.open('nodera-documents');
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const db = open.result;
            const tx = db.transaction('updates', 'readwrite');
            tx.objectStore('updates').put({
              documentId: id,
              sequence: 1,
              bytes: new TextEncoder().encode(JSON.stringify(document)),
              batchId: null,
              createdAt: document.updatedAt,
              encoding: 'portable-json-v1',
            });
            tx.oncomplete = () => {
              db.close();
              resolve();
            };
            tx.onerror = () => reject(tx.error);
          };
        }),
      documentId,
    );
    await page.goto(appUrl(`?doc=${documentId}`));
    await page.waitForSelector(MAP_TOPIC);
    expect(await mapTitles(page)).toEqual(['旧版中心', '旧版分支'].sort());
    expect(await storedLog(page, documentId)).toEqual({ records: [[1, 'portable-json-v1']], checkpoint: null });

    await addChild(page, '旧版分支', '新分支');
    await saved(page);
    // Creating the topic was the first save, its title the second.
    expect(await storedLog(page, documentId)).toEqual({
      records: [
        [1, 'portable-json-v1'],
        [2, 'loro-migrated-v1'],
        [3, 'loro-update-v1'],
      ],
      checkpoint: 'loro-migrated-v1',
    });
    await page.reload();
    await page.waitForSelector(MAP_TOPIC);
    expect(await mapTitles(page)).toEqual(['旧版中心', '旧版分支', '新分支'].sort());
    expect(errors).toEqual([]);
  });

  it('shows a failed save as the storage line until a later save succeeds, and loses no edit meanwhile', async () => {
    const page = await context.newPage();
    errors.push(...collectPageErrors(page));
    // The browser database refuses new records while the page says so, as a full disk would.
    await page.addInitScript(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (this: IDBObjectStore, ...args: Parameters<IDBObjectStore['put']>) {
        if ((window as unknown as { refuseWrites?: boolean }).refuseWrites && this.name === 'updates') throw new DOMException('磁盘已满', 'QuotaExceededError');
        return put.apply(this, args);
      };
    });
    await page.goto(appUrl('?doc=new'));
    await page.waitForSelector(MAP_TOPIC);
    await leaveRootTitle(page);
    await saved(page);
    await page.evaluate(() => ((window as unknown as { refuseWrites: boolean }).refuseWrites = true));
    await addChild(page, null, '甲');
    await page.waitForSelector('.workspace[data-save-state="failed"]');
    expect(await page.locator('.workspace-storage-text').allTextContents()).toEqual(['未能保存到本机：存储配额不足']);

    await page.evaluate(() => ((window as unknown as { refuseWrites: boolean }).refuseWrites = false));
    await addChild(page, null, '乙');
    await saved(page);
    expect(await page.locator('.workspace-storage-line[data-tone="alarm"]').count()).toBe(0);
    await page.reload();
    await page.waitForSelector(MAP_TOPIC);
    expect(await mapTitles(page)).toEqual(['无标题', '甲', '乙'].sort());
    expect(errors).toEqual([]);
  });

  it('reopens a map from the projection kept with its checkpoint as the full read shows it, and keeps an edit made the moment it shows', async () => {
    const page = await openPage('?doc=new');
    await addChild(page, null, '甲');
    await addChild(page, '甲', '甲一');
    await addChild(page, null, '乙');
    await saved(page);
    const documentId = documentIdOf(page);
    const built = await mapTitles(page);
    expect(await storedProjection(page, documentId, 'keep')).toBe(true);

    await page.reload();
    await page.waitForSelector(MAP_TOPIC);
    expect(await mapTitles(page)).toEqual(built);
    // At once, before anything else: a new child of the root, typed and saved.
    await addChild(page, null, '丙');
    await saved(page);
    await page.reload();
    await page.waitForSelector(MAP_TOPIC);
    const edited = [...built, '丙'].sort();
    expect(await mapTitles(page)).toEqual(edited);

    // Without the stored projection the document opens from its CRDT, the same.
    expect(await storedProjection(page, documentId, 'remove')).toBe(true);
    await page.reload();
    await page.waitForSelector(MAP_TOPIC);
    expect(await mapTitles(page)).toEqual(edited);
    expect(errors).toEqual([]);
  });

  it('never refuses a long sitting of edits: 300 new topics with their titles', async () => {
    const page = await openPage('?doc=new');
    await root(page).click();
    for (let i = 0; i < 300; i++) {
      await page.keyboard.press('Tab');
      await page.keyboard.type(`t${i}`);
      await page.keyboard.press('Enter');
      // Back to the root: its children are to its right.
      await page.keyboard.press('ArrowLeft');
    }
    // A refused edit would show why in the status line.
    expect(await page.locator('.editing-status').textContent()).toBe('');
    await saved(page);
    await page.reload();
    await page.waitForSelector(MAP_TOPIC);
    expect(await outlineExtent(page)).toEqual({ rows: 301, last: 't299' });
    expect(errors).toEqual([]);
  }, 240_000);
});

describe('one document in two windows', () => {
  it('shows an edit made in one window in the other within a second, and keeps the other window’s selection and typing valid', async () => {
    const a = await openPage('?doc=new');
    await addChild(a, null, '甲');
    await addChild(a, null, '乙');
    await addChild(a, null, '丙');
    await saved(a);
    const b = await openPage(`?doc=${documentIdOf(a)}`);
    expect(await mapTitles(b)).toEqual(await mapTitles(a));

    await addChild(a, '甲', '新来的');
    const shown = Date.now();
    await b.waitForFunction(
      (selector) => [...document.querySelectorAll(selector)].some((element) => element.textContent === '新来的'),
      MAP_TOPIC,
      { timeout: 1000 },
    );
    expect(Date.now() - shown).toBeLessThan(1000);

    // B has 乙 selected when A deletes it: B's selection moves to the next sibling.
    await topic(b, '乙').click();
    await topic(a, '乙').click();
    await a.keyboard.press('Delete');
    await expect.poll(() => b.locator(`${MAP_TOPIC}[aria-selected="true"]`).allTextContents()).toEqual(['丙']);
    expect(await b.locator('.editing-status').textContent()).toBe('远端已删除所选节点');

    // B is editing 丙's title when A renames it: B's editor keeps what it shows, B is told, and
    // ending the edit without typing does not put the old title back.
    await topic(b, '丙').click();
    await b.keyboard.press('F2');
    await topic(a, '丙').click();
    await a.keyboard.press('F2');
    await a.keyboard.type('他的');
    await a.keyboard.press('Enter');
    await expect.poll(() => b.locator('.editing-status').textContent()).toBe('其他成员正在编辑同一节点');
    expect(await b.locator('.title-editor').inputValue()).toBe('丙');
    await b.keyboard.press('Enter');
    await saved(b);
    await b.reload();
    await b.waitForSelector(MAP_TOPIC);
    expect(await mapTitles(b)).toEqual(['丙他的', '新来的', '无标题', '甲'].sort());
    await expect.poll(() => mapTitles(a)).toEqual(await mapTitles(b));
    expect(errors).toEqual([]);
  });

  it('keeps every topic two windows type into one document at the same time, in one unbroken log', async () => {
    const a = await openPage('?doc=new');
    await saved(a);
    const documentId = documentIdOf(a);
    const b = await openPage(`?doc=${documentId}`);
    const build = async (page: Page, name: string) => {
      await root(page).click();
      for (let i = 0; i < 12; i++) {
        await page.keyboard.press('Tab');
        await page.keyboard.type(`${name}${i}`);
        await page.keyboard.press('Enter');
        await page.keyboard.press('ArrowLeft');
      }
    };
    await Promise.all([build(a, 'A'), build(b, 'B')]);
    const expected = ['无标题', ...Array.from({ length: 12 }, (_, i) => [`A${i}`, `B${i}`]).flat()].sort();
    await expect.poll(() => mapTitles(a), { timeout: 10_000 }).toEqual(expected);
    await expect.poll(() => mapTitles(b), { timeout: 10_000 }).toEqual(expected);
    await Promise.all([saved(a), saved(b)]);

    const { records } = await storedLog(a, documentId);
    expect(records.map(([sequence]) => sequence)).toEqual(records.map((_, i) => i + 1));
    expect(records.length).toBeGreaterThan(2);
    await a.reload();
    await a.waitForSelector(MAP_TOPIC);
    expect(await mapTitles(a)).toEqual(expected);
    expect(errors).toEqual([]);
  });
});
