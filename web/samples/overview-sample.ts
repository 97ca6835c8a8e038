// "sample-overview": one sheet per map structure, each with content that suits it.

import type { Document, LayoutStructure, Sheet } from '../model/index';
import { outlineSheet, sampleDocument, type OutlineTopic } from './outline';

const plan: OutlineTopic = {
  t: '产品发布计划',
  c: [
    { id: 'ov-m-goal', t: '目标', c: [{ t: '季度活跃用户翻倍' }, { t: '留存率提升到 45%' }, { t: '口碑推荐占新增三成' }] },
    { id: 'ov-m-people', t: '团队', c: [{ t: '产品 2 人' }, { t: '研发 6 人' }, { t: '设计 1 人' }] },
    {
      id: 'ov-m-risk',
      t: '风险',
      note: '每周例会复核一次，负责人写在括号里。',
      c: [{ t: '排期过紧（研发）' }, { t: '竞品同期发布（市场）' }],
    },
    { id: 'ov-m-steps', t: '里程碑', c: [{ t: '内测' }, { t: '公测' }, { t: '正式发布' }] },
    { id: 'ov-m-budget', t: '预算', c: [{ t: '投放 40 万' }, { t: '活动 10 万' }] },
    { id: 'ov-m-ask', t: '待确认', c: [{ t: '定价方案' }, { t: '渠道合作' }] },
  ],
};

const argument: OutlineTopic = {
  t: '为什么要重写同步模块',
  c: [
    { t: '现状', c: [{ t: '冲突合并靠人工' }, { t: '离线修改常丢失' }] },
    { t: '方案', c: [{ t: '改用 CRDT 文档', c: [{ t: '天然可合并' }, { t: '历史可回放' }] }, { t: '保留旧格式导出' }] },
    { t: '代价', c: [{ t: '迁移两周' }, { t: '存储增加约 20%' }] },
  ],
};

const anatomy: OutlineTopic = {
  t: '一本书',
  c: [
    { t: '封面', c: [{ t: '书名' }, { t: '作者' }] },
    { t: '正文', c: [{ t: '前言' }, { t: '章节', c: [{ t: '第一章' }, { t: '第二章' }, { t: '第三章' }] }, { t: '后记' }] },
    { t: '附录', c: [{ t: '索引' }, { t: '参考文献' }] },
  ],
};

const company: OutlineTopic = {
  t: '总经理',
  c: [
    { t: '产品部', c: [{ t: '产品经理' }, { t: '用户研究' }] },
    { t: '研发部', c: [{ t: '前端组' }, { t: '后端组' }, { t: '测试组' }] },
    { t: '市场部', c: [{ t: '品牌' }, { t: '渠道' }] },
  ],
};

const handbook: OutlineTopic = {
  t: '新人手册',
  c: [
    { t: '第一天', c: [{ t: '领取电脑与门禁卡' }, { t: '认识导师，约好每周一对一' }] },
    { t: '第一周', c: [{ t: '读完团队的设计文档，记下不懂的地方' }, { t: '跑通本地开发环境' }, { t: '修一个小问题并提交' }] },
    { t: '第一个月', c: [{ t: '独立负责一个功能' }, { t: '在周会上分享一次' }] },
  ],
};

const history: OutlineTopic = {
  t: '项目进程',
  c: [
    { t: '一月 立项', c: [{ t: '需求访谈 12 场' }] },
    { t: '三月 原型', c: [{ t: '可用性测试' }, { t: '砍掉两个功能' }] },
    { t: '六月 内测', c: [{ t: '200 名种子用户' }] },
    { t: '九月 发布', c: [{ t: '首周下载 3 万' }] },
  ],
};

const causes: OutlineTopic = {
  t: '交付延期',
  c: [
    { t: '人员', c: [{ t: '关键成员请假' }, { t: '新人上手慢' }] },
    { t: '流程', c: [{ t: '评审排队' }, { t: '需求变更频繁' }] },
    { t: '工具', c: [{ t: '构建太慢' }, { t: '测试环境不稳' }] },
    { t: '外部', c: [{ t: '供应商接口推迟' }] },
  ],
};

const matrix: OutlineTopic = {
  t: '上线检查清单',
  c: [
    { t: '功能', c: [{ t: '主流程走通', c: [{ t: '负责人：产品' }] }, { t: '异常提示齐全', c: [{ t: '负责人：设计' }] }] },
    { t: '性能', c: [{ t: '首屏两秒内', c: [{ t: '负责人：前端' }] }, { t: '接口 p95 < 300ms', c: [{ t: '负责人：后端' }] }] },
    { t: '安全', c: [{ t: '权限复核', c: [{ t: '负责人：安全' }] }] },
  ],
};

const SHEETS: [LayoutStructure, string, OutlineTopic][] = [
  ['mindmap', '思维导图', plan],
  ['logic', '逻辑图', argument],
  ['brace', '括号图', anatomy],
  ['orgchart', '组织架构图', company],
  ['tree', '树状图', handbook],
  ['timeline', '时间线', history],
  ['fishbone', '鱼骨图', causes],
  ['treetable', '树形表格', matrix],
];

const DEFAULT_DIRECTION: Record<LayoutStructure, 'both' | 'right' | 'down'> = {
  mindmap: 'both',
  logic: 'right',
  brace: 'right',
  orgchart: 'down',
  tree: 'right',
  timeline: 'right',
  fishbone: 'right',
  treetable: 'right',
};

/** The "sample-overview" document: one sheet per map structure. */
export function overviewSample(): Document {
  const sheets: Sheet[] = SHEETS.map(([structure, title, root]) => {
    const prefix = `ov-${structure}`;
    if (structure !== 'mindmap') return outlineSheet(prefix, title, { structure, direction: DEFAULT_DIRECTION[structure] }, root);
    return outlineSheet(prefix, title, { structure, direction: 'both' }, root, {
      relations: [
        { id: 'ov-rel-1', from: 'ov-m-risk', to: 'ov-m-steps', label: '影响排期' },
        { id: 'ov-rel-2', from: 'ov-m-budget', to: 'ov-m-goal', label: '支撑' },
      ],
      groups: {
        // Both ends on the right-hand side: the frame keeps to that side.
        boundaries: [{ id: 'ov-bnd-1', parentId: 'ov-mindmap-0', startNodeId: 'ov-m-goal', endNodeId: 'ov-m-risk', title: '方向与风险' }],
        summaries: [{ id: 'ov-sum-1', parentId: 'ov-mindmap-0', startNodeId: 'ov-m-people', endNodeId: 'ov-m-ask', title: '执行层面' }],
      },
    });
  });
  return sampleDocument('sample-overview', '青藤示例：八种结构', sheets);
}
