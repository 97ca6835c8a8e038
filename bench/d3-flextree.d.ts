// Types for the parts of d3-flextree the layout benchmark uses (the package ships none).
declare module 'd3-flextree' {
  export interface FlexHierarchyNode<T> {
    data: T;
    x: number;
    y: number;
    children: FlexHierarchyNode<T>[] | null;
  }
  export interface FlexTreeLayout<T> {
    (tree: FlexHierarchyNode<T>): FlexHierarchyNode<T>;
    hierarchy(data: T, children?: (d: T) => T[] | undefined): FlexHierarchyNode<T>;
  }
  export function flextree<T>(options: {
    nodeSize: (node: FlexHierarchyNode<T>) => [number, number];
    spacing?: number | ((a: FlexHierarchyNode<T>, b: FlexHierarchyNode<T>) => number);
  }): FlexTreeLayout<T>;
}
