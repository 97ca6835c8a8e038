// Zoom arithmetic of the canvas: limits, steps, wheel factors and the readout.

/** Smallest zoom. */
export const MIN_ZOOM = 0.2;
/** Largest zoom. */
export const MAX_ZOOM = 4;
/** Zoom change of one step of the buttons or keys. */
export const ZOOM_STEP = 0.1;
/** A wheel gesture is committed this long after its last input. */
export const ZOOM_COMMIT_DELAY_MS = 140;

/** Clamped to 0.2..4 and rounded to three decimals. */
export function clampZoom(z: number): number {
  if (!Number.isFinite(z)) return 1;
  const clamped = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, z));
  return Math.round(clamped * 1000) / 1000;
}

/** One step closer. */
export function zoomIn(z: number): number {
  return clampZoom(z + ZOOM_STEP);
}

/** One step further away. */
export function zoomOut(z: number): number {
  return clampZoom(z - ZOOM_STEP);
}

/** The whole percentage shown on the readout button. */
export function zoomPercent(z: number): number {
  return Math.round(z * 100);
}

/** The readout button's text and accessible label. */
export function zoomReadout(z: number): { text: string; label: string } {
  const percent = zoomPercent(z);
  return { text: `${percent}%`, label: `缩放 ${percent}%，恢复原始大小` };
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** Delta mode of wheel inputs counted in pixels (the DOM WheelEvent delta modes follow). */
export const WHEEL_PIXEL = 0;
/** Delta mode of wheel inputs counted in lines. */
export const WHEEL_LINE = 1;
/** Delta mode of wheel inputs counted in pages. */
export const WHEEL_PAGE = 2;

/**
 * The zoom factor of one wheel input: line and page deltas step gently, whole-number pixel deltas
 * of 80 or more are mouse notches, anything else is a touchpad's fine stream.
 */
export function wheelZoomFactor(delta: number, deltaMode: number): number {
  if (!Number.isFinite(delta) || delta === 0) return 1;
  if (deltaMode === WHEEL_LINE || deltaMode === WHEEL_PAGE) return Math.exp(-clamp(delta, -3, 3) * 0.035);
  const magnitude = Math.abs(delta);
  if (Number.isInteger(delta) && magnitude >= 80) return Math.exp(-0.11 * Math.sign(delta) * Math.min(1.5, magnitude / 100));
  return Math.exp(-clamp(delta, -60, 60) * 0.01);
}
