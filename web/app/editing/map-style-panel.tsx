// The map style page of the side panel: the twelve built-in styles as cards (a sample map drawn in
// each style, with the picker's swatch standing in until that picture is ready or when it cannot be
// drawn), the current one marked, the line shape and the map background. Choosing one sends the
// theme the style picker decides (nothing when it would change nothing): one undo step each.

import { useEffect, useState } from 'preact/hooks';
import {
  ENUM_KEY_VALUES,
  THEME_PRESETS,
  chooseThemePreset,
  presetSwatch,
  readColour,
  readEnum,
  styleValueError,
  themeWithLineShape,
  type LineShape,
  type Theme,
  type ThemePreset,
} from '../../model/index';
import type { EditorSession } from '../../editing/index';
import { loadUiPrefs } from '../ui-prefs';
import { FieldError } from './field-error';
import { themePreviewUrl } from './theme-preview';

const LINE_SHAPE_LABELS: Record<LineShape, string> = { curve: '曲线', straight: '直线', orthogonal: '折线' };

/** The theme after the background control: the current tokens with the canvas colour replaced, or why the colour is refused. */
export function themeWithBackground(current: Theme | null | undefined, colour: string): { ok: true; theme: Theme } | { ok: false; message: string } {
  const refused = styleValueError('canvas.background', colour);
  if (refused !== null) return { ok: false, message: refused };
  return { ok: true, theme: { id: current?.id ?? 'custom', tokens: { ...current?.tokens, 'canvas.background': colour } } };
}

/** A card's picture: the sample map drawn in the preset once it is ready, the swatch until then. */
function PresetPicture({ preset }: { preset: ThemePreset }) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void themePreviewUrl(preset.id).then((drawn) => live && setUrl(drawn));
    return () => {
      live = false;
    };
  }, [preset.id]);
  const swatch = presetSwatch(preset.tokens);
  // The picture keeps the map's proportions; the card round it takes the map's canvas colour.
  if (url !== null) return <img class="map-style-preview" src={url} alt="" aria-hidden="true" draggable={false} style={{ background: swatch.canvas }} />;
  return (
    <span class="map-style-swatch" style={{ background: swatch.canvas }} aria-hidden="true">
      <span class="map-style-line" style={{ borderTopColor: swatch.lineColour, borderTopStyle: swatch.lineStyle ?? 'solid' }} />
      <span
        class="map-style-topic"
        style={{ background: swatch.surface, borderColor: swatch.border, borderStyle: swatch.borderStyle === 'none' ? 'none' : (swatch.borderStyle ?? 'solid') }}
      />
      <span
        class="map-style-label"
        style={{ background: swatch.labelSurface, borderColor: swatch.labelBorder, borderRadius: `${swatch.labelRadius}px`, borderWidth: swatch.labelBorderWidth }}
      />
    </span>
  );
}

/** The map style page; see the file comment. */
export function MapStylePanel({ session, theme, say }: { session: EditorSession; theme: Theme | null; say: (message: string | null) => void }) {
  const english = loadUiPrefs().language === 'en';
  const [background, setBackground] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const send = (next: Theme | null) => {
    const result = session.setMapTheme(next);
    say(result.ok ? null : result.message);
  };
  const choose = (presetId: string | null) => {
    const choice = chooseThemePreset(theme, presetId);
    if (choice.send) send(choice.theme);
  };
  const applyBackground = (colour: string) => {
    const next = themeWithBackground(theme, colour);
    setError(next.ok ? null : next.message);
    if (!next.ok) return;
    setBackground(null);
    send(next.theme);
  };
  const shape = readEnum(theme?.tokens, 'line.shape') ?? 'curve';
  const canvas = readColour(theme?.tokens, 'canvas.background') ?? '#fafbf8';
  return (
    <section class="map-style-panel" aria-label={english ? 'Map style' : '图面样式'}>
      <div class="map-style-presets" role="radiogroup" aria-label={english ? 'Styles' : '预设样式'}>
        <button type="button" role="radio" class="map-style-card" aria-checked={theme === null ? 'true' : 'false'} onClick={() => choose(null)}>
          <span class="map-style-name">{english ? 'No style' : '无预设'}</span>
        </button>
        {THEME_PRESETS.map((preset) => (
            <button
              type="button"
              role="radio"
              key={preset.id}
              class="map-style-card"
              data-preset-id={preset.id}
              aria-checked={theme?.id === preset.id ? 'true' : 'false'}
              title={english ? preset.description.en : preset.description.zh}
              onClick={() => choose(preset.id)}
            >
              <PresetPicture preset={preset} />
              <span class="map-style-name">{english ? preset.name.en : preset.name.zh}</span>
            </button>
        ))}
      </div>
      <label class="map-style-row">
        {english ? 'Line shape' : '连线形状'}
        <select aria-label={english ? 'Line shape' : '连线形状'} value={shape} onChange={(e) => send(themeWithLineShape(theme, e.currentTarget.value as LineShape))}>
          {ENUM_KEY_VALUES['line.shape'].map((value) => (
            <option key={value} value={value}>
              {LINE_SHAPE_LABELS[value]}
            </option>
          ))}
        </select>
      </label>
      <div class="map-style-row">
        <span>{english ? 'Background' : '图面背景'}</span>
        <input type="color" aria-label={english ? 'Background colour' : '图面背景取色'} value={canvas.toLowerCase()} onInput={(e) => applyBackground(e.currentTarget.value)} />
        <input
          type="text"
          aria-label={english ? 'Background' : '图面背景'}
          value={background ?? canvas}
          aria-invalid={error !== null ? 'true' : 'false'}
          onInput={(e) => setBackground(e.currentTarget.value)}
          onKeyDown={(e) => e.key === 'Enter' && background !== null && applyBackground(background.trim())}
          onBlur={() => background !== null && applyBackground(background.trim())}
        />
      </div>
      <FieldError message={error} />
    </section>
  );
}
