import type { LayoutDirection, LayoutSpec, LayoutStructure } from './types';

export interface StructureDirectionEntry {
  direction: LayoutDirection;
  label: string;
  labelEn: string;
}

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

const RIGHT: StructureDirectionEntry = { direction: 'right', label: '向右', labelEn: 'Right' };
const LEFT: StructureDirectionEntry = { direction: 'left', label: '向左', labelEn: 'Left' };
const BOTH: StructureDirectionEntry = { direction: 'both', label: '两侧', labelEn: 'Both' };

function entry(
  structure: LayoutStructure,
  name: string,
  nameEn: string,
  description: string,
  descriptionEn: string,
  directions: StructureDirectionEntry[],
): StructureCatalogueEntry {
  return Object.freeze({
    structure,
    name,
    nameEn,
    description,
    descriptionEn,
    directions: Object.freeze(directions.map((d) => Object.freeze({ ...d }))),
    defaultDirection: directions[0]!.direction,
  });
}

/** The map structures offered to the user, in menu order. */
export const STRUCTURE_CATALOGUE: readonly StructureCatalogueEntry[] = Object.freeze([
  entry('mindmap', '思维导图', 'Mind Map', '中心向两侧发散，适合头脑风暴与全局梳理', 'Radiates from center to both sides', [BOTH]),
  entry('logic', '逻辑图', 'Logic Chart', '单向推演，适合提纲整理与因果展开', 'Unidirectional horizontal tree', [RIGHT, LEFT]),
  entry('brace', '括号图', 'Brace Map', '用大括号呈现整体与局部的拆解关系', 'Whole-to-part breakdown with curly braces', [RIGHT, LEFT]),
  entry(
    'orgchart',
    '组织架构图',
    'Org Chart',
    '上下层级配正交总线，清晰展示隶属分工',
    'Top-down or bottom-up hierarchy with bus lines',
    [
      { direction: 'down', label: '向下', labelEn: 'Down' },
      { direction: 'up', label: '向上', labelEn: 'Up' },
    ],
  ),
  entry('tree', '树状图', 'Tree Chart', '纵向缩进排列，长文本与深层目录更易读', 'Indented vertical list with orthogonal stems', [RIGHT, LEFT, BOTH]),
  entry(
    'timeline',
    '时间线',
    'Timeline',
    '沿时间或流程主轴串联阶段节点与分支细节',
    'Sequential spine for schedules and milestones',
    [
      { direction: 'right', label: '水平', labelEn: 'Horizontal' },
      { direction: 'down', label: '垂直', labelEn: 'Vertical' },
    ],
  ),
  entry(
    'fishbone',
    '鱼骨图',
    'Fishbone',
    '围绕结果与主骨拆解成因，适合问题分析与复盘',
    'Ishikawa cause-and-effect diagram',
    [
      { direction: 'right', label: '鱼头在右', labelEn: 'Head Right' },
      { direction: 'left', label: '鱼头在左', labelEn: 'Head Left' },
    ],
  ),
  entry(
    'treetable',
    '树形表格',
    'Tree Table',
    '按层级切分嵌套表格，适合 SOP 与多维对照',
    'Nested matrix grid derived from the tree',
    [
      { direction: 'right', label: '横向', labelEn: 'Horizontal' },
      { direction: 'down', label: '纵向', labelEn: 'Vertical' },
    ],
  ),
]);

const BY_STRUCTURE = new Map<string, StructureCatalogueEntry>(STRUCTURE_CATALOGUE.map((e) => [e.structure, e]));

/** The catalogue entry of a structure; an unknown structure shows as a logic chart. */
export function structureEntry(structure: string): StructureCatalogueEntry {
  return BY_STRUCTURE.get(structure) ?? BY_STRUCTURE.get('logic')!;
}

/** True for an object (not an array) naming a catalogued structure and one of its directions. */
export function isValidLayoutSpec(value: unknown): value is LayoutSpec {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const { structure, direction } = value as { structure?: unknown; direction?: unknown };
  if (typeof structure !== 'string' || typeof direction !== 'string') return false;
  const e = BY_STRUCTURE.get(structure);
  return e !== undefined && e.directions.some((d) => d.direction === direction);
}

/**
 * The label of a spec as shown in menus: the structure's name, followed by " · " and the
 * direction when the structure offers more than one.
 */
export function layoutSpecLabel(spec: LayoutSpec, language: 'zh' | 'en' = 'zh'): string {
  const e = structureEntry(spec.structure);
  const name = language === 'en' ? e.nameEn : e.name;
  if (e.directions.length === 1) return name;
  const d = e.directions.find((x) => x.direction === spec.direction);
  if (!d) return name;
  return `${name} · ${language === 'en' ? d.labelEn : d.label}`;
}
