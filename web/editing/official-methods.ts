// The thinking methods that ship with the editor, word for word, in the order the browser lists them.

import type { MethodBranch, MethodMoment, OfficialMethod } from './method-types';

/** The sentence that tells the user a method's branches are only scaffolding. */
export const METHOD_SCAFFOLD = '这些分支是脚手架。写上你的话之后，可以改标题，也可以删掉不用的支。';

/** The moments a method serves, in the order of the browser's filter chips, with their labels. */
export const METHOD_MOMENTS: ReadonlyArray<{ id: MethodMoment; label: string }> = [
  { id: 'clarify', label: '想清楚' },
  { id: 'decide', label: '做决定' },
  { id: 'explain', label: '讲给别人' },
  { id: 'review', label: '复盘' },
  { id: 'read', label: '读完' },
  { id: 'align', label: '对齐' },
  { id: 'focus', label: '收束' },
];

/** A branch with its role and, on the first level, its children. */
function branch(title: string, role: string, children?: MethodBranch[]): MethodBranch {
  return children ? { title, role, children } : { title, role };
}

function method(
  id: string,
  title: string,
  moment: MethodMoment,
  promise: string,
  how: [string, string, string],
  rootTitle: string,
  rootRole: string,
  branches: MethodBranch[],
): OfficialMethod {
  return { kind: 'official', id, title, moment, promise, how, rootTitle, rootRole, branches, scaffold: METHOD_SCAFFOLD };
}

/** The eight official methods. */
export const OFFICIAL_METHODS: readonly OfficialMethod[] = [
  method(
    'clarify-judgment',
    '把一件事想清楚',
    'clarify',
    '先把判断写出来，再分开依据、反例和还不确定的地方。',
    ['中心主题写成你正在想的那件事，一句话就够。', '先填「我目前的判断」，不要等依据齐全。', '反例和不确定分开写。放在一起时，结论会显得比实际更稳。'],
    '这件事是什么',
    '用一句话写下你正在想的事。还没想清楚时，含糊一点也可以。',
    [
      branch('我目前的判断', '先写结论，哪怕还不稳。依据不要写在这里。', [branch('如果只能留一句', '压缩到别人能复述的程度。')]),
      branch('支撑它的依据', '只放你核对过或经历过的，不放愿望。', [branch('事实', '可以指出处或当场看到的东西。'), branch('例子', '一个具体情境，比形容词有用。')]),
      branch('对不上的地方', '反例、例外，以及让你犹豫的点。'),
      branch('还不能确定', '缺的是信息，不是态度。'),
      branch('下一步只做一件', '下一次打开这份文档之前能做完的动作。'),
    ],
  ),
  method(
    'decide-tradeoff',
    '做一个取舍',
    'decide',
    '把选项、判断标准和最后的选择拆开，避免把喜欢写成理由。',
    ['至少留下两个选项，其中一个可以是「先不做」。', '先写用什么判断，再写对照，最后才写选择。', '写明放弃了什么，以及什么信号出现时要重看。'],
    '要决定的是什么',
    '写成一个需要选择的问题，而不是已经想好的答案。',
    [
      branch('选项', '并列写。这里不排名。', [branch('选项一', '换成你的真实选项。'), branch('先不做', '把维持现状也当成一个选项。')]),
      branch('用什么判断', '标准先于偏好。每条写清怎样算满足。'),
      branch('对照', '每个选项在这些标准下是怎样。选择写在下一支。'),
      branch('选择与理由', '选了哪个，以及因此放弃了什么。'),
      branch('何时重看', '出现什么具体信号，就重新打开这份图。'),
    ],
  ),
  method(
    'explain-to-someone',
    '讲给别人听',
    'explain',
    '从对方要做的决定写起，再放建议、依据、备选和这次不讲的内容。',
    ['中心主题是对方的决定，不是你的演示标题。', '建议写成对方听完能复述的一句。', '「这次不讲」用来拦住草稿和未核实的内容。'],
    '对方要做什么决定',
    '写对方离开这次对话后要拍板的事。',
    [
      branch('我的建议', '一句话。过程留在别的分支。'),
      branch('依据', '对方能核对的事实或例子。'),
      branch('备选', '你没选它的原因。'),
      branch('这次不讲', '草稿、未核实、会干扰决定的内容。'),
      branch('希望对方回应', '你需要对方确认或反驳的一点。'),
    ],
  ),
  method(
    'review-attempt',
    '复盘一次尝试',
    'review',
    '把事先的预期和实际发生分开，再决定下次保留什么、改掉什么。',
    ['先写预期，再写观察到的事实，解释放在后面。', '原因只留下次还能验证的，不写对人的评价。', '最后收成一个小到能做一次的实验。'],
    '复盘哪一次',
    '点明时间、对象或那一次尝试，避免复盘变成泛泛的感想。',
    [
      branch('事先以为会怎样', '当时的预期。不按后来的结果改写。'),
      branch('实际发生了什么', '只写观察到的，先不解释。'),
      branch('原因里哪些站得住', '下次还能验证的原因。'),
      branch('留下', '下次照做的部分。'),
      branch('改掉', '下次明确不做的部分。'),
      branch('下一次最小实验', '小到做一次就能看出有没有差别。'),
    ],
  ),
  method(
    'read-judgment',
    '读完留下判断',
    'read',
    '读完一本书、一篇长文或一份材料后，留下你同意什么、存疑什么、用在哪里。',
    ['适合做读书笔记：中心是你的判断，不是目录或金句。', '用自己的话重述作者的主张。', '「能用在」写成具体的事，「不打算用」用来标出边界。'],
    '这份材料在回答什么',
    '用一句话写出材料要解决的问题。书名可以放到文档标题里。',
    [
      branch('作者的主张', '用你的话重述。一条主张一个分支。'),
      branch('我同意的', '同意的是判断，并写出同意的范围。'),
      branch('我存疑的', '缺证据、换个情境就不成立，或和你的经验相反。'),
      branch('能用在', '具体的事。'),
      branch('不打算用的', '标出哪里不适用。'),
    ],
  ),
  method(
    'align-meeting',
    '会后留下结论',
    'align',
    '会议结束后只留已决定、未决定、负责人和下次要看的结果。',
    ['不记发言顺序，只记可以执行或仍待决定的句子。', '负责人要落到人和可检查的结果。', '下次开会只带回「下次看什么」。'],
    '这次要对齐什么',
    '这场会要结束的分歧，或要拍板的事。',
    [
      branch('已决定', '可以执行的句子，不含讨论过程。'),
      branch('还没决定', '问题本身。'),
      branch('谁来做', '人和可检查的结果。', [branch('人', '换成名字。'), branch('可检查的结果', '下次能看见的东西。')]),
      branch('下次看什么', '下次只核对这些。'),
    ],
  ),
  method(
    'clarify-problem',
    '拆开一个问题',
    'clarify',
    '把问题、已知、未知和可验证的假设分开，再选第一步。',
    ['中心主题是问题，不是你猜的答案。', '假设写成「如果…则…」，方便下次核对。', '第一步要能证实或推翻至少一条假设。'],
    '问题本身是什么',
    '写成一个问题。如果已经是方案，先退回到它要解决的问题。',
    [
      branch('已知', '已经核对过的。'),
      branch('未知', '还没核对。未知不等于不重要。'),
      branch('可验证的假设', '写成「如果…则…」。'),
      branch('先做哪一步', '能证实或推翻一条假设的动作。'),
    ],
  ),
  method(
    'focus-week',
    '这一周只推进一件',
    'focus',
    '写明这一周完成什么、明确不做的，以及怎样算做完。',
    ['只留一件要完成的事。其他事写进「明确不做」。', '「为什么是它」写不做会怎样。', '「怎样算做完」要让别人能检查。'],
    '这一周只完成什么',
    '写成一个可交付的结果，而不是一个领域。',
    [
      branch('为什么是它', '不做会怎样。'),
      branch('明确不做', '写下来，避免周中被挤掉。'),
      branch('每天最小一步', '小到当天能做完。'),
      branch('怎样算做完', '别人能检查的结果。'),
    ],
  ),
];
