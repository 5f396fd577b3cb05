// Where the screen and the bar of controls go in the window: the screen as large as the
// window allows, the bar beside it or under it, wherever it costs the screen less.
//
// The screen is drawn at a whole number of device pixels per font pixel, the largest at which
// the whole 640 x 400 font pixels fit. Where not even one device pixel per font pixel fits,
// the screen fills the width or the height, whichever binds first, at a fractional scale; so
// it does where the width binds and the whole scale would leave the screen under half of it,
// or smaller than one CSS pixel per font pixel (a phone's dense screen: 1 device pixel per
// font pixel at 3x is 213 CSS px of a 390 px window). A fractional screen is a canvas drawn
// at a whole scale and shown larger or smaller with nearest-neighbour sampling.
// Nothing is ever placed outside the window: a screen is never wider or taller than the
// space given, and every offset is 0 or more.

import { kPageColumns, kPageRows } from './keytables.js';

export const kCellWidth = 8;
export const kCellHeight = 16;
export const kScreenWidth = kPageColumns * kCellWidth;   // font pixels
export const kScreenHeight = kPageRows * kCellHeight;

// The largest canvas the browser keeps: Chromium loses the context of a canvas over 2^28
// pixels (16384 x 16384, or 20480 x 12800 at scale 32) or 65535 on a side, and the canvas
// is then black. The page is drawn no larger, whatever the window and the pixel density.
export const kMaxCanvasPixels = 2 ** 28;
export const kMaxCanvasSide = 65535;
export const kMaxScale = Math.min(
  Math.floor(Math.sqrt(kMaxCanvasPixels / (kScreenWidth * kScreenHeight))),
  Math.floor(kMaxCanvasSide / kScreenWidth));

function ratioOf(devicePixelRatio) {
  return devicePixelRatio > 0 ? devicePixelRatio : 1;
}

// The largest whole scale at which the page fits the space given (in CSS pixels), counted in
// device pixels so that every font pixel is a square of whole device pixels; at most
// maxScale, and 0 where not even one device pixel per font pixel fits.
export function wholeScale(width, height, devicePixelRatio, maxScale = kMaxScale) {
  const ratio = ratioOf(devicePixelRatio);
  const across = Math.floor(width * ratio / kScreenWidth + 1e-9);
  const down = Math.floor(height * ratio / kScreenHeight + 1e-9);
  return Math.max(0, Math.min(across, down, maxScale));
}

// The screen fitted to a space: `scale` the whole number of device pixels per font pixel the
// canvas is drawn at, `width` and `height` its size on the page in CSS pixels, `sharp` when
// that is the canvas's own size (every font pixel a square of `scale` device pixels).
export function fitScreen(width, height, devicePixelRatio, maxScale = kMaxScale) {
  const ratio = ratioOf(devicePixelRatio);
  const space = { width: Math.max(0, width), height: Math.max(0, height) };
  const whole = wholeScale(space.width, space.height, ratio, maxScale);
  const wholeWidth = kScreenWidth * whole / ratio;
  // CSS pixels per font pixel when the screen fills the width or the height, whichever binds.
  const filling = Math.min(space.width / kScreenWidth, space.height / kScreenHeight);
  const widthBinds = space.width / kScreenWidth <= space.height / kScreenHeight;
  const small = wholeWidth < space.width / 2 || (whole / ratio < 1 && filling * kScreenWidth > wholeWidth);
  if (whole > 0 && !(widthBinds && small)) {
    return { scale: whole, width: wholeWidth, height: kScreenHeight * whole / ratio, sharp: true };
  }
  // Drawn at the whole scale nearest below what the window shows, at least 1.
  const drawn = Math.max(1, Math.min(maxScale, Math.floor(filling * ratio + 1e-9)));
  return { scale: drawn, width: filling * kScreenWidth, height: filling * kScreenHeight, sharp: false };
}

// An offset rounded to whole device pixels (so that a sharp screen stays sharp), never below 0.
function snap(offset, ratio) {
  return Math.max(0, Math.floor(offset * ratio) / ratio);
}

// The whole page laid out in a viewport of width x height CSS pixels: the screen and the bar
// of controls, `below` the screen (the bar as tall as barBelow at the window's width) or
// `beside` it (as wide as barBeside), whichever gives the larger screen; below when both give
// the same; the screen alone, the bar past the bottom, where the window is too small for both.
// The pair is centred in the window, never pushed past its top or left edge.
// `turn` tells that an upright window turned on its side would show a larger screen (by the
// bar's sizes as they are now: close enough to tell a phone to turn).
// `bar.barFolded`, where given, is the bar's height under the screen with its help folded
// away (behind a control that shows it over the screen): the help folds, `folded` true, where
// the whole bar under the screen would cost the screen a step of scale that the folded bar
// does not, or a tenth of its width or more (a fractional fit: a pixel or two is not worth
// the help out of sight).
export function arrange(viewport, bar, maxScale = kMaxScale) {
  let layout = place(viewport, bar, maxScale);
  layout.folded = false;
  if (bar.barFolded !== undefined && bar.barFolded < bar.barBelow) {
    const folded = place(viewport, { ...bar, barBelow: bar.barFolded }, maxScale);
    const gains = folded.screen.scale > layout.screen.scale || folded.screen.width >= layout.screen.width * 1.1;
    if (folded.place === 'below' && gains) layout = { ...folded, folded: true };
  }
  const turned = place({ ...viewport, width: viewport.height, height: viewport.width }, bar, maxScale);
  layout.turn = viewport.height > viewport.width && turned.screen.width > layout.screen.width * 1.05;
  return layout;
}

function place({ width, height, devicePixelRatio }, { barBelow, barBeside }, maxScale) {
  const ratio = ratioOf(devicePixelRatio);
  let below = fitScreen(width, height - barBelow, ratio, maxScale);
  const beside = fitScreen(width - barBeside, height, ratio, maxScale);
  // Where the bar, under the screen or beside it, would leave the screen under half the size
  // it has alone (a phone's keyboard up, taking most of the height), the screen comes first:
  // fitted to the whole window, the bar under it, running past the window's bottom.
  const alone = fitScreen(width, height, ratio, maxScale);
  if (Math.max(below.width, beside.width) < alone.width / 2) below = alone;
  const where = beside.width > below.width + 1e-6 ? 'beside' : 'below';
  const screen = where === 'beside' ? beside : below;
  let left, top, bar;
  if (where === 'below') {
    left = snap((width - screen.width) / 2, ratio);
    top = snap((height - screen.height - barBelow) / 2, ratio);
    bar = { left: 0, top: top + screen.height, width };
  } else {
    left = snap((width - screen.width - barBeside) / 2, ratio);
    top = snap((height - screen.height) / 2, ratio);
    bar = { left: left + screen.width, top, width: barBeside };
  }
  return { place: where, screen: { ...screen, left, top }, bar };
}
