// The side panel at the right of the map (332 px, which fitting the map allows for): the note of
// the primary topic, the selected topics' properties (style, branch structure, links, pictures)
// and the map style. Escape in the panel puts focus back on the map and leaves the panel open.

import type { JSX } from 'preact';
import { readLayoutSpec, type Document, type Sheet } from '../../model/index';
import type { PictureStorage, SidePanel as SidePanelPage } from '../../editing/index';
import { StructurePicker } from '../workspace/structure-picker';
import type { EditorController } from './editor-controller';
import { LinkControls } from './link-controls';
import { MapStylePanel } from './map-style-panel';
import { NotePanel } from './note-panel';
import { PictureControls } from './picture-controls';
import { StyleControls } from './style-controls';

const PAGES: readonly [SidePanelPage, string][] = [
  ['properties', '节点属性'],
  ['note', '备注'],
  ['mapStyle', '图面样式'],
];

/** The properties page for the selected topics; links and pictures are the primary topic's. */
function PropertiesPage({ controller, doc, sheet, pictures }: { controller: EditorController; doc: Document; sheet: Sheet; pictures: PictureStorage | undefined }) {
  const session = controller.session;
  const ids = controller.selection();
  const primary = controller.primary();
  const node = primary === null ? undefined : sheet.nodes.find((n) => n.id === primary);
  if (!node) return <p class="side-panel-empty">先在图上选中一个或多个节点。</p>;
  const say = (message: string | null) => controller.say(message);
  const override = readLayoutSpec(node.extensions) ?? null;
  return (
    <div class="properties-panel">
      <p class="side-panel-subject">{ids.length > 1 ? `已选 ${ids.length} 个节点` : node.title.trim() === '' ? '无标题' : node.title}</p>
      <StyleControls session={session} doc={doc} sheet={sheet} ids={ids} say={say} />
      <fieldset>
        <legend>分支结构</legend>
        <StructurePicker
          spec={override}
          label="此分支的结构"
          inherit="随上级"
          onChange={(spec) => {
            const result = session.setNodeLayoutOverride(node.id, spec);
            say(result.ok ? null : result.message);
          }}
        />
      </fieldset>
      <LinkControls key={node.id} session={session} nodeId={node.id} links={node.links ?? []} say={say} />
      <PictureControls key={`p:${node.id}`} session={session} doc={doc} node={node} storage={pictures} say={say} />
    </div>
  );
}

/** The side panel while it is shown; see the file comment. */
export function SidePanel({ controller, pictures }: { controller: EditorController; pictures: PictureStorage | undefined }) {
  const page = controller.panel.value;
  void controller.revision.value;
  if (page === null) return null;
  const session = controller.session;
  const doc = session.document;
  const sheet = controller.sheet;
  const primary = controller.primary();
  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLElement>) => {
    if (event.key !== 'Escape' || event.defaultPrevented) return;
    event.preventDefault();
    controller.focusView();
  };
  return (
    <aside class="side-panel" aria-label="边栏" onKeyDown={onKeyDown}>
      <div class="side-panel-head">
        <div role="tablist" aria-label="边栏页面">
          {PAGES.map(([id, label]) => (
            <button type="button" role="tab" key={id} aria-selected={page === id ? 'true' : 'false'} onClick={() => controller.openPanel(id)}>
              {label}
            </button>
          ))}
        </div>
        <button type="button" class="side-panel-close" aria-label="关闭边栏" onClick={() => controller.closePanel()}>
          ×
        </button>
      </div>
      <div class="side-panel-body" role="tabpanel">
        {page === 'properties' && <PropertiesPage controller={controller} doc={doc} sheet={sheet} pictures={pictures} />}
        {page === 'note' &&
          (primary === null ? <p class="side-panel-empty">先在图上选中一个节点。</p> : <NotePanel key={`${sheet.id}:${primary}`} controller={controller} nodeId={primary} />)}
        {page === 'mapStyle' && <MapStylePanel session={session} theme={doc.theme ?? null} say={(m) => controller.say(m)} />}
      </div>
    </aside>
  );
}
