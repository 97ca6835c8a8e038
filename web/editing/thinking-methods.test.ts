import { describe, expect, it } from 'vitest';
import { validateDocument, type Document, type IdGenerator } from '../model';
import { defaultMethodTitle, documentFromSkeleton, harvestPromise, harvestSkeleton, METHOD_EXTENSION } from './method-document';
import { methodSkeleton, searchOfficialMethods, searchPersonalMethods } from './method-search';
import { cutText, type MethodSkeleton, type PersonalMethod } from './method-types';
import { METHOD_SCAFFOLD, OFFICIAL_METHODS } from './official-methods';
import { PERSONAL_METHODS_KEY, listPersonalMethods, makePersonalMethod, removePersonalMethod, savePersonalMethod } from './personal-methods';
import type { KeyValueStore } from './keymap-preference';

const NOW = Date.UTC(2026, 11, 14, 8, 0, 0);

function counterIds(): IdGenerator {
  let n = 0;
  const hex = () => (n++).toString(16).padStart(12, '0');
  return { next: (prefix) => `${prefix}-00000000-0000-4000-8000-${hex()}` };
}

class Storage implements KeyValueStore {
  readonly map = new Map<string, string>();
  refuseWrites = false;
  getItem(key: string) {
    return this.map.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    if (this.refuseWrites) throw new Error('QuotaExceededError');
    this.map.set(key, value);
  }
}

/** The titles of a sheet as an indented outline, notes after a bar. */
function outline(document: Document): string[] {
  const sheet = document.sheets[0]!;
  const byId = new Map(sheet.nodes.map((n) => [n.id, n]));
  const lines: string[] = [];
  const stack: Array<[string, number]> = [[sheet.rootNodeId, 0]];
  while (stack.length > 0) {
    const [id, depth] = stack.pop()!;
    const node = byId.get(id)!;
    lines.push(`${'  '.repeat(depth)}${node.title}${node.note ? ` | ${node.note.text}` : ''}`);
    for (let i = node.children.length - 1; i >= 0; i--) stack.push([node.children[i]!, depth + 1]);
  }
  return lines;
}

describe('official methods and search', () => {
  it.each([
    ['clarify-judgment', '把一件事想清楚', 'clarify', '这件事是什么', ['我目前的判断', '支撑它的依据', '对不上的地方', '还不能确定', '下一步只做一件']],
    ['decide-tradeoff', '做一个取舍', 'decide', '要决定的是什么', ['选项', '用什么判断', '对照', '选择与理由', '何时重看']],
    ['explain-to-someone', '讲给别人听', 'explain', '对方要做什么决定', ['我的建议', '依据', '备选', '这次不讲', '希望对方回应']],
    ['review-attempt', '复盘一次尝试', 'review', '复盘哪一次', ['事先以为会怎样', '实际发生了什么', '原因里哪些站得住', '留下', '改掉', '下一次最小实验']],
    ['read-judgment', '读完留下判断', 'read', '这份材料在回答什么', ['作者的主张', '我同意的', '我存疑的', '能用在', '不打算用的']],
    ['align-meeting', '会后留下结论', 'align', '这次要对齐什么', ['已决定', '还没决定', '谁来做', '下次看什么']],
    ['clarify-problem', '拆开一个问题', 'clarify', '问题本身是什么', ['已知', '未知', '可验证的假设', '先做哪一步']],
    ['focus-week', '这一周只推进一件', 'focus', '这一周只完成什么', ['为什么是它', '明确不做', '每天最小一步', '怎样算做完']],
  ])('%s: %s in the %s moment, root %s', (id, title, moment, rootTitle, branches) => {
    const method = OFFICIAL_METHODS.find((m) => m.id === id)!;
    expect([method.title, method.moment, method.rootTitle, method.branches.map((b) => b.title)]).toEqual([title, moment, rootTitle, branches]);
    expect(method.how).toHaveLength(3);
    expect(method.branches.every((b) => b.role)).toBe(true);
  });

  it('keeps catalogue order and finds methods ignoring spaces, by moment and in branch roles', () => {
    expect(OFFICIAL_METHODS.map((m) => m.id)).toEqual([
      'clarify-judgment',
      'decide-tradeoff',
      'explain-to-someone',
      'review-attempt',
      'read-judgment',
      'align-meeting',
      'clarify-problem',
      'focus-week',
    ]);
    const ids = (query: string, moment: Parameters<typeof searchOfficialMethods>[1]) => searchOfficialMethods(query, moment).map((m) => m.id);
    expect(ids('', 'decide')).toEqual(['decide-tradeoff']);
    expect(ids('', 'all')).toHaveLength(8);
    expect(ids(' 先 不 做 ', 'all')).toEqual(['decide-tradeoff']);
    expect(ids('检查的结果', 'all')).toEqual(['align-meeting', 'focus-week']);
    expect(ids('检查的结果', 'focus')).toEqual(['focus-week']);
    expect(ids('复盘', 'all')).toEqual(['review-attempt']);
    expect(ids('没有这个词', 'all')).toEqual([]);
  });
});

describe('documents from methods', () => {
  it('builds "做一个取舍" through the document commands: valid, with roles as notes and the extension', () => {
    const method = OFFICIAL_METHODS.find((m) => m.id === 'decide-tradeoff')!;
    const built = documentFromSkeleton(methodSkeleton(method), counterIds(), NOW);
    expect(validateDocument(built.document).ok).toBe(true);
    expect(built.document.title).toBe('做一个取舍');
    expect(built.document.sheets[0]!.title).toBe('图页 1');
    expect(built.document.createdAt).toBe('2026-12-14T08:00:00.000Z');
    expect(built.document.extensions?.[METHOD_EXTENSION]).toEqual({ id: 'decide-tradeoff', kind: 'official', title: '做一个取舍' });
    expect(outline(built.document)).toEqual([
      `要决定的是什么 | 写成一个需要选择的问题，而不是已经想好的答案。\n\n${METHOD_SCAFFOLD}`,
      '  选项 | 并列写。这里不排名。',
      '    选项一 | 换成你的真实选项。',
      '    先不做 | 把维持现状也当成一个选项。',
      '  用什么判断 | 标准先于偏好。每条写清怎样算满足。',
      '  对照 | 每个选项在这些标准下是怎样。选择写在下一支。',
      '  选择与理由 | 选了哪个，以及因此放弃了什么。',
      '  何时重看 | 出现什么具体信号，就重新打开这份图。',
    ]);
  });

  it('takes eight branches per level, then drops blank titles, nothing below the second level, and names an untitled document', () => {
    const deep = { title: 'deep', children: [{ title: 'third' }] };
    const skeleton: MethodSkeleton = {
      id: 'method-x',
      kind: 'personal',
      title: '',
      documentTitle: '  ',
      rootTitle: 'r',
      branches: [{ title: '  ' }, ...Array.from({ length: 9 }, (_, i) => ({ title: `b${i}`, children: i === 0 ? [deep, { title: '' }] : undefined }))],
    };
    const built = documentFromSkeleton(skeleton, counterIds(), NOW);
    expect(built.document.title).toBe('未命名文档');
    expect(built.document.extensions?.[METHOD_EXTENSION]).toEqual({ id: 'method-x', kind: 'personal', title: 'personal' });
    expect(outline(built.document)).toEqual(['r', '  b0', '    deep', '  b1', '  b2', '  b3', '  b4', '  b5', '  b6']);
  });
});

describe('harvesting a sheet', () => {
  function sheetWith(children: Array<{ title: string; note?: string; children?: string[] }>, title = '周计划'): Document {
    const method = OFFICIAL_METHODS.find((m) => m.id === 'focus-week')!;
    const base = documentFromSkeleton({ ...methodSkeleton(method), branches: [] }, counterIds(), NOW).document;
    const sheet = base.sheets[0]!;
    const root = sheet.nodes[0]!;
    root.children = [];
    children.forEach((child, i) => {
      const id = `node-c${i}`;
      root.children.push(id);
      const grand = (child.children ?? []).map((t, j) => ({ id: `${id}-${j}`, title: t, children: [`${id}-${j}-x`] }));
      sheet.nodes.push({ id, title: child.title, children: grand.map((g) => g.id), ...(child.note ? { note: { format: 'plain' as const, text: child.note } } : {}) });
      for (const g of grand) sheet.nodes.push(g, { id: `${g.id}-x`, title: 'third level', children: [] });
    });
    return { ...base, title };
  }

  it('keeps eight titled children of twelve, two levels, and roles without the scaffold', () => {
    const document = sheetWith([
      { title: 'a', note: METHOD_SCAFFOLD, children: ['a1'] },
      { title: ' ' },
      { title: 'b', note: `先做 ${METHOD_SCAFFOLD} 再看` },
      ...Array.from({ length: 9 }, (_, i) => ({ title: `c${i}` })),
    ]);
    const harvested = harvestSkeleton(document);
    expect(harvested.ok).toBe(true);
    if (!harvested.ok) return;
    const { branches, rootTitle, rootRole, title } = harvested.skeleton;
    expect(branches.map((b) => b.title)).toEqual(['a', 'b', 'c0', 'c1', 'c2', 'c3', 'c4', 'c5']);
    expect(branches[0]).toEqual({ title: 'a', children: [{ title: 'a1' }] });
    expect(branches[1]!.role).toBe('先做 再看');
    expect([rootTitle, rootRole, title]).toEqual(['这一周只完成什么', '写成一个可交付的结果，而不是一个领域。', '周计划']);
  });

  it.each([
    ['no titled branch', [{ title: '' }], '周计划', { ok: false, reason: '先写下至少一条有标题的分支，再收成方法。' }],
    ['an unnamed document takes the root title', [{ title: 'x' }], '未命名文档', '这一周只完成什么'],
  ])('%s', (_, children, title, expected) => {
    const document = sheetWith(children, title);
    if (typeof expected === 'string') expect(defaultMethodTitle(document)).toBe(expected);
    else expect(harvestSkeleton(document)).toEqual(expected);
  });

  it('words the promise from the document title, cut to 40', () => {
    expect(harvestPromise('未命名文档')).toBe('从一份文档收成的结构。下次用它开新文档，再换上新的内容。');
    expect(harvestPromise(`${'长'.repeat(45)}`)).toBe(`从「${'长'.repeat(40)}」收成的结构。下次用它开新文档，再换上新的内容。`);
  });
});

describe('cutText', () => {
  it.each([
    ['  a \n\t b  ', 5, 'a b'],
    ['𠀀𠀁𠀂', 2, '𠀀𠀁'],
    ['abc', 0, ''],
  ])('%j cut to %i is %j', (text, n, expected) => {
    expect(cutText(text, n)).toBe(expected);
  });
});

describe('personal methods', () => {
  const skeleton: MethodSkeleton = { id: '', kind: 'personal', title: 't', documentTitle: '计划', rootTitle: '根', branches: [{ title: '一', role: '角色' }] };

  function made(id: string, now = NOW, title = `方法 ${id}`): PersonalMethod {
    const outcome = makePersonalMethod({ title, skeleton, sourceDocumentTitle: '计划', id, now });
    if (!outcome.ok) throw new Error(outcome.reason);
    return outcome.method;
  }

  it('makes a method with its promise and times, and refuses a nameless or empty one', () => {
    expect(made('method-a')).toEqual({
      kind: 'personal',
      id: 'method-a',
      title: '方法 method-a',
      promise: '从「计划」收成的结构。下次用它开新文档，再换上新的内容。',
      createdAt: '2026-12-14T08:00:00.000Z',
      updatedAt: '2026-12-14T08:00:00.000Z',
      sourceDocumentTitle: '计划',
      rootTitle: '根',
      branches: [{ title: '一', role: '角色' }],
    });
    expect(makePersonalMethod({ title: ' ', skeleton, sourceDocumentTitle: '' })).toEqual({ ok: false, reason: '先给这个方法起个名字。' });
    expect(makePersonalMethod({ title: 'x', skeleton: { ...skeleton, branches: [] }, sourceDocumentTitle: '' })).toEqual({
      ok: false,
      reason: '先写下至少一条有标题的分支，再收成方法。',
    });
    expect(made('method-b').id).toBe('method-b');
    const random = makePersonalMethod({ title: 'x', skeleton, sourceDocumentTitle: '' });
    expect(random.ok && random.method.id).toMatch(/^method-[0-9a-f-]{36}$/);
  });

  it('keeps 48, refuses the 49th, replaces by id keeping createdAt, and lists newest first', () => {
    const storage = new Storage();
    for (let i = 0; i < 48; i++) expect(savePersonalMethod(storage, made(`m${i}`, NOW + i)).ok).toBe(true);
    expect(savePersonalMethod(storage, made('m48'))).toEqual({ ok: false, reason: '这台设备最多留下 48 个方法。先移除不用的，再收成新的。' });
    const replaced = savePersonalMethod(storage, { ...made('m3', NOW + 1000, '新名字'), createdAt: '2030-01-01T00:00:00.000Z' });
    expect(replaced.ok && replaced.methods[0]).toMatchObject({ id: 'm3', title: '新名字', createdAt: '2026-12-14T08:00:00.003Z' });
    const listed = listPersonalMethods(storage);
    expect(listed).toHaveLength(48);
    expect(listed.slice(0, 3).map((m) => m.id)).toEqual(['m3', 'm47', 'm46']);
    expect(JSON.parse(storage.getItem(PERSONAL_METHODS_KEY)!).version).toBe(1);
  });

  it('refuses to save or remove over an unreadable value, and keeps entries it cannot read', () => {
    const storage = new Storage();
    storage.map.set(PERSONAL_METHODS_KEY, '{not json');
    const unreadable = { ok: false, reason: '无法读取这台设备已有的方法，本次没有修改。请稍后重试。' };
    expect(savePersonalMethod(storage, made('a'))).toEqual(unreadable);
    expect(removePersonalMethod(storage, 'a')).toEqual(unreadable);
    expect(storage.map.get(PERSONAL_METHODS_KEY)).toBe('{not json');

    const later = { id: 'from-a-later-version', kind: 'personal', shape: 'unknown' };
    storage.map.set(PERSONAL_METHODS_KEY, JSON.stringify([later, made('a')]));
    expect(listPersonalMethods(storage).map((m) => m.id)).toEqual(['a']);
    expect(savePersonalMethod(storage, made('b', NOW + 1)).ok).toBe(true);
    expect(removePersonalMethod(storage, 'a').ok).toBe(true);
    expect(JSON.parse(storage.map.get(PERSONAL_METHODS_KEY)!).methods).toEqual([made('b', NOW + 1), later]);
  });

  it.each([
    ['no storage', undefined, '这台设备的本地存储不可用，方法没有留下。文档本身不受影响。'],
    ['a refused write', Object.assign(new Storage(), { refuseWrites: true }), '这台设备的本地存储不可用，方法没有留下。文档本身不受影响。'],
  ])('%s is reported', (_, storage, reason) => {
    expect(savePersonalMethod(storage, made('a'))).toEqual({ ok: false, reason });
  });

  it('refuses a method that does not read back and searches personal methods by branch text', () => {
    expect(savePersonalMethod(new Storage(), { ...made('a'), branches: [{ title: ' ' }] })).toEqual({ ok: false, reason: '这个方法没有可用的结构，未保存。' });
    expect(searchPersonalMethods([made('a'), made('b')], '角 色').map((m) => m.id)).toEqual(['a', 'b']);
    expect(searchPersonalMethods([made('a')], 'zzz')).toEqual([]);
  });
});
