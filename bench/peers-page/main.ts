// Page side of the peer comparison: two open-source web mind-map editors, each driven only through
// its own public API, on the same generated tree the editor opens as "sample-generated-<n>". Each
// step is timed from the call to the next frame after the editor says it is done; a load is timed
// from the page's navigation, as the editor's own opening is.
import MindElixir from 'mind-elixir';
import 'mind-elixir/style.css';
import MindMap from 'simple-mind-map';
import { generatedSample } from '../../web/samples/index';

interface Tree {
  id: string;
  title: string;
  children: Tree[];
}

/** The generated sample as a nested tree. */
function sampleTree(n: number): Tree {
  const sheet = generatedSample(n).sheets[0]!;
  const trees = new Map(sheet.nodes.map((node) => [node.id, { id: node.id, title: node.title, children: [] as Tree[] }]));
  for (const node of sheet.nodes) for (const child of node.children) trees.get(node.id)!.children.push(trees.get(child)!);
  return trees.get(sheet.rootNodeId)!;
}

/** Rebuilds the tree in another shape, without recursion (the trees are wide, not deep, but stay safe). */
function convert<T>(tree: Tree, make: (tree: Tree) => T, attach: (parent: T, child: T) => void): T {
  const root = make(tree);
  const stack: [Tree, T][] = [[tree, root]];
  for (let next = stack.pop(); next; next = stack.pop()) {
    const [source, target] = next;
    for (const child of source.children) {
      const made = make(child);
      attach(target, made);
      stack.push([child, made]);
    }
  }
  return root;
}

const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
const container = () => document.getElementById('map')!;

function reset(): void {
  const old = container();
  const fresh = old.cloneNode(false) as HTMLElement;
  old.replaceWith(fresh);
}

/** What one editor does for the benchmark; every step answers milliseconds to the next frame. */
interface Peer {
  /** Loads the tree of `n` topics; answers the milliseconds since navigation at its first frame. */
  load(n: number): Promise<number>;
  addChild(): Promise<number>;
  editTitle(text: string): Promise<number>;
  pan(): Promise<number>;
}

type ElixirNode = { id: string; topic: string; children: ElixirNode[] };

function mindElixir(): Peer {
  let mind: InstanceType<typeof MindElixir>;
  const rootTopic = () => mind.findEle('g-0');
  return {
    async load(n) {
      reset();
      const nodeData = convert<ElixirNode>(sampleTree(n), (t) => ({ id: t.id, topic: t.title, children: [] }), (p, c) => p.children.push(c));
      mind = new MindElixir({ el: container(), direction: MindElixir.SIDE, editable: true, contextMenu: false, toolBar: false, keypress: false });
      await mind.init({ nodeData });
      await frame();
      return performance.now();
    },
    async addChild() {
      const started = performance.now();
      await mind.addChild(rootTopic());
      await frame();
      const elapsed = performance.now() - started;
      // The new topic opens in its title editor; leave it the way a user would.
      (document.activeElement as HTMLElement | null)?.blur();
      return elapsed;
    },
    async editTitle(text) {
      const started = performance.now();
      await mind.setNodeTopic(rootTopic(), text);
      await frame();
      return performance.now() - started;
    },
    async pan() {
      const started = performance.now();
      mind.move(40, 25);
      await frame();
      return performance.now() - started;
    },
  };
}

type SimpleNode = { data: { text: string; uid: string }; children: SimpleNode[] };

function simpleMindMap(): Peer {
  let map: InstanceType<typeof MindMap>;
  const rendered = () =>
    new Promise<void>((resolve) => {
      const ended = () => {
        map.off('node_tree_render_end', ended);
        resolve();
      };
      map.on('node_tree_render_end', ended);
    });
  return {
    async load(n) {
      reset();
      const data = convert<SimpleNode>(sampleTree(n), (t) => ({ data: { text: t.title, uid: t.id }, children: [] }), (p, c) => p.children.push(c));
      // The first drawing is scheduled, not done inside the constructor: listening after it is in time.
      map = new MindMap({ el: container(), data } as ConstructorParameters<typeof MindMap>[0]);
      await rendered();
      await frame();
      return performance.now();
    },
    async addChild() {
      const started = performance.now();
      const done = rendered();
      map.execCommand('INSERT_CHILD_NODE', false, [map.renderer.root]);
      await done;
      await frame();
      return performance.now() - started;
    },
    async editTitle(text) {
      const started = performance.now();
      const done = rendered();
      map.execCommand('SET_NODE_TEXT', map.renderer.root, text);
      await done;
      await frame();
      return performance.now() - started;
    },
    async pan() {
      const started = performance.now();
      map.view.translateXY(40, 25);
      await frame();
      return performance.now() - started;
    },
  };
}

(window as unknown as { peers: Record<string, () => Peer> }).peers = { 'mind-elixir': mindElixir, 'simple-mind-map': simpleMindMap };
