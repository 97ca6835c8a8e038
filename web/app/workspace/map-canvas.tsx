// Hosts the canvas view and its minimap inside the workspace, and keeps them in step with the
// document, the sheet and the view state.

import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import {
  CanvasView,
  MinimapView,
  TopicMeasureCache,
  buildCanvasModel,
  minimapAutoVisible,
  type CanvasIntent,
  type CanvasView as CanvasViewType,
} from '../../canvas/index';
import type { SheetViewState } from '../../editing/index';
import { IncrementalLayout } from '../../layout/index';
import type { Document, Sheet } from '../../model/index';
import { linkRefusal, openTopicLink } from '../editing/open-link';
import { samplePictureUrl } from '../../samples/index';
import { PictureUrls, type PictureSource } from './picture-urls';

/** How long the map's pictures must stay unchanged before the addresses of pictures no longer shown are released. */
const RELEASE_PICTURES_AFTER_MS = 3000;

/** What the workspace hands the map: the document, the view state to draw and the callbacks. */
export interface MapCanvasProps {
  document: Document;
  sheet: Sheet;
  /** What the editor's view state says to draw: selection and collapsed topics. */
  view: SheetViewState;
  /** null: the minimap follows the automatic rule. */
  minimapChoice: boolean | null;
  /** Clicks on the map, as what the user asked for; the editor decides and hands back `view`. */
  onIntent: (intent: CanvasIntent) => void;
  onZoomChange: (zoom: number) => void;
  onMinimapChoice: (visible: boolean) => void;
  /** Receives the view so that toolbar buttons can drive it. */
  onReady: (view: CanvasViewType | null) => void;
  /** Where stored pictures are read from. */
  pictures: PictureSource;
  /** Whether the side panel covers the map's right edge. */
  panelOpen?: boolean;
  /** The topics a find marks, and the current one. */
  found?: { ids: readonly string[]; current: string | null } | null;
  /** Shows a line on the status line (a link that was not opened). */
  onStatus?: (line: string) => void;
}


/** The canvas view and its minimap, drawing the editor's view state and reporting clicks as intents. */
export function MapCanvas(props: MapCanvasProps) {
  const host = useRef<HTMLDivElement>(null);
  const viewRef = useRef<CanvasView | null>(null);
  const minimapRef = useRef<MinimapView | null>(null);
  const lastSheet = useRef<string | null>(null);
  // Lives as long as the view: an edit re-measures only the topics it replaced.
  const [measureCache] = useState(() => new TopicMeasureCache());
  const [layouter] = useState(() => new IncrementalLayout());
  const propsRef = useRef(props);
  propsRef.current = props;
  const picturesRef = useRef<PictureUrls | null>(null);
  const releaseTimer = useRef(0);

  // A layout effect like the drawing below, which needs the view in place on the first render.
  useLayoutEffect(() => {
    const pictures = new PictureUrls(props.pictures, samplePictureUrl, (id, url) => viewRef.current?.showPicture(id, url));
    picturesRef.current = pictures;
    const view = new CanvasView(document, {
      openLink: (href) => void openTopicLink(href).then((refusal) => refusal !== null && propsRef.current.onStatus?.(refusal)),
      linkRefusal,
      assetUrl: pictures.url,
      onIntent: (intent) => propsRef.current.onIntent(intent),
      onZoomChange: (z) => {
        propsRef.current.onZoomChange(z);
        minimapRef.current?.updateLens();
      },
      onSettle: () => minimapRef.current?.updateLens(),
    });
    // The lens follows scrolling once per frame.
    let lensFrame = 0;
    view.element.addEventListener(
      'scroll',
      () => {
        if (lensFrame) return;
        lensFrame = requestAnimationFrame(() => {
          lensFrame = 0;
          minimapRef.current?.updateLens();
        });
      },
      { passive: true },
    );
    host.current!.appendChild(view.element);
    viewRef.current = view;
    props.onReady(view);
    return () => {
      props.onReady(null);
      minimapRef.current?.destroy();
      minimapRef.current = null;
      view.destroy();
      viewRef.current = null;
      clearTimeout(releaseTimer.current);
      pictures.dispose();
    };
  }, []);

  useEffect(() => viewRef.current?.setPropertyPanelOpen(props.panelOpen === true), [props.panelOpen]);
  useLayoutEffect(() => {
    viewRef.current?.setFound(props.found?.ids ?? [], props.found?.current ?? null);
    minimapRef.current?.redrawSoon();
  }, [props.found]);

  const { document: doc, sheet, view: state } = props;
  // Before the browser paints, so that an edit and its topic on the map show in the same frame
  // (the title editor placed over a new topic finds it drawn).
  useLayoutEffect(() => {
    const view = viewRef.current;
    if (!view) return;
    // Benchmarks measure the canvas's share of opening a document from here.
    if (lastSheet.current === null) performance.mark('nodera:canvas-start');
    const model = buildCanvasModel(doc, sheet, { collapsed: state.collapsed, focusRootId: state.focusRootId, measureCache, layouter });
    // A new sheet or a new focused branch is shown whole.
    const shown = `${sheet.id}\u0000${state.focusRootId ?? ''}`;
    const fresh = lastSheet.current !== shown;
    lastSheet.current = shown;
    view.setModel(model, fresh ? 'fit' : 'keep');
    view.setSelection(state.selection);
    view.setItemSelection(state.item);
    minimapRef.current?.redrawSoon();
    // Once edits pause, pictures the map no longer shows give back their memory.
    clearTimeout(releaseTimer.current);
    releaseTimer.current = window.setTimeout(() => {
      const pictured = new Set<string>();
      for (const topic of view.currentModel?.topics ?? []) for (const image of topic.measurement.images ?? []) pictured.add(image.id);
      picturesRef.current?.releaseExcept(pictured);
    }, RELEASE_PICTURES_AFTER_MS);
  }, [doc, sheet, state.collapsed, state.focusRootId]);

  useLayoutEffect(() => {
    viewRef.current?.setSelection(props.view.selection);
    viewRef.current?.setItemSelection(props.view.item);
    minimapRef.current?.redrawSoon();
  }, [props.view.selection, props.view.item]);

  // The minimap: the user's choice, else the automatic rule.
  useEffect(() => {
    const view = viewRef.current;
    if (!view) return;
    const m = view.currentModel;
    const auto = m ? minimapAutoVisible(host.current?.clientWidth ?? 0, m.topics.length, m.stage.width, m.stage.height) : false;
    const visible = props.minimapChoice ?? auto;
    if (visible && !minimapRef.current) {
      const minimap = new MinimapView(document, view, { onClose: () => propsRef.current.onMinimapChoice(false) });
      host.current!.appendChild(minimap.element);
      minimapRef.current = minimap;
      minimap.redraw();
    } else if (!visible && minimapRef.current) {
      minimapRef.current.destroy();
      minimapRef.current = null;
    }
  });

  return <div class="map-host" ref={host} />;
}
