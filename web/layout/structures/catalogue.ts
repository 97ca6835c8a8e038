import { LAYOUT_STRUCTURES } from '../../model/index';
import type { LayoutDirection, LayoutSpec, LayoutStructure } from './types';

/** One direction a structure offers, with its menu labels. */
export interface StructureDirectionEntry {
  direction: LayoutDirection;
  label: string;
  labelEn: string;
}

/** One map structure as offered in menus: names, descriptions and directions. */
export interface StructureCatalogueEntry {
  structure: LayoutStructure;
  name: string;
  nameEn: string;
  description: string;
  descriptionEn: string;
  /** The first direction is the default. */
  directions: readonly StructureDirectionEntry[];
  defaultDirection: LayoutDirection;
}

interface StructureTexts {
  name: string;
  nameEn: string;
  description: string;
  descriptionEn: string;
  /** Direction labels (Chinese, English) by direction. */
  labels: Partial<Record<LayoutDirection, readonly [string, string]>>;
}

const SIDE_LABELS: StructureTexts['labels'] = { right: ['向右', 'Right'], left: ['向左', 'Left'], both: ['两侧', 'Both'] };

const TEXTS: Readonly<Record<LayoutStructure, StructureTexts>> = {
  mindmap: {
    name: '思维导图',
    nameEn: 'Mind Map',
    description: '中心向两侧发散，适合头脑风暴与全局梳理',
    descriptionEn: 'Radiates from center to both sides',
    labels: SIDE_LABELS,
  },
  logic: {
    name: '逻辑图',
    nameEn: 'Logic Chart',
    description: '单向推演，适合提纲整理与因果展开',
    descriptionEn: 'Unidirectional horizontal tree',
    labels: SIDE_LABELS,
  },
  brace: {
    name: '括号图',
    nameEn: 'Brace Map',
    description: '用大括号呈现整体与局部的拆解关系',
    descriptionEn: 'Whole-to-part breakdown with curly braces',
    labels: SIDE_LABELS,
  },
  orgchart: {
    name: '组织架构图',
    nameEn: 'Org Chart',
    description: '上下层级配正交总线，清晰展示隶属分工',
    descriptionEn: 'Top-down or bottom-up hierarchy with bus lines',
    labels: { down: ['向下', 'Down'], up: ['向上', 'Up'] },
  },
  tree: {
    name: '树状图',
    nameEn: 'Tree Chart',
    description: '纵向缩进排列，长文本与深层目录更易读',
    descriptionEn: 'Indented vertical list with orthogonal stems',
    labels: SIDE_LABELS,
  },
  timeline: {
    name: '时间线',
    nameEn: 'Timeline',
    description: '沿时间或流程主轴串联阶段节点与分支细节',
    descriptionEn: 'Sequential spine for schedules and milestones',
    labels: { right: ['水平', 'Horizontal'], down: ['垂直', 'Vertical'] },
  },
  fishbone: {
    name: '鱼骨图',
    nameEn: 'Fishbone',
    description: '围绕结果与主骨拆解成因，适合问题分析与复盘',
    descriptionEn: 'Ishikawa cause-and-effect diagram',
    labels: { right: ['鱼头在右', 'Head Right'], left: ['鱼头在左', 'Head Left'] },
  },
  treetable: {
    name: '树形表格',
    nameEn: 'Tree Table',
    description: '按层级切分嵌套表格，适合 SOP 与多维对照',
    descriptionEn: 'Nested matrix grid derived from the tree',
    labels: { right: ['横向', 'Horizontal'], down: ['纵向', 'Vertical'] },
  },
};

function entry(structure: LayoutStructure, directions: readonly LayoutDirection[]): StructureCatalogueEntry {
  const texts = TEXTS[structure];
  return Object.freeze({
    structure,
    name: texts.name,
    nameEn: texts.nameEn,
    description: texts.description,
    descriptionEn: texts.descriptionEn,
    directions: Object.freeze(
      directions.map((direction) => {
        const [label, labelEn] = texts.labels[direction]!;
        return Object.freeze({ direction, label, labelEn });
      }),
    ),
    defaultDirection: directions[0]!,
  });
}

/** The map structures offered to the user, in menu order. */
export const STRUCTURE_CATALOGUE: readonly StructureCatalogueEntry[] = Object.freeze(
  LAYOUT_STRUCTURES.map((row) => entry(row.structure, row.directions)),
);

const BY_STRUCTURE = new Map<string, StructureCatalogueEntry>(STRUCTURE_CATALOGUE.map((entry) => [entry.structure, entry]));

/** The catalogue entry of a structure; an unknown structure shows as a logic chart. */
export function structureEntry(structure: string): StructureCatalogueEntry {
  return BY_STRUCTURE.get(structure) ?? BY_STRUCTURE.get('logic')!;
}

/**
 * The label of a structure and direction as shown in menus: the structure's name, followed by " · " and the
 * direction when the structure offers more than one.
 */
export function layoutSpecLabel(spec: LayoutSpec, language: 'zh' | 'en' = 'zh'): string {
  const entry = structureEntry(spec.structure);
  const name = language === 'en' ? entry.nameEn : entry.name;
  if (entry.directions.length === 1) return name;
  const direction = entry.directions.find((offered) => offered.direction === spec.direction);
  if (!direction) return name;
  return `${name} · ${language === 'en' ? direction.labelEn : direction.label}`;
}
