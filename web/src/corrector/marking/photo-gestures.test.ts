import { describe, expect, it } from 'vitest';
import { clampView, doubleTapView, fittedSize, isDoubleTap, isTap, pinchView, zoomAbout, type View } from './photo-gestures';

const frame = { width: 400, height: 300 };
// A 4:3 photograph fills the frame; a 2:3 one leaves room at the sides.
const full = fittedSize({ width: 4000, height: 3000 }, frame);
const tall = fittedSize({ width: 2000, height: 3000 }, frame);
const fit: View = { scale: 1, x: 0, y: 0 };

describe('taps', () => {
  it.each([
    [{ x: 0, y: 0, t: 0 }, { x: 6, y: 8, t: 350 }, true],
    [{ x: 0, y: 0, t: 0 }, { x: 0, y: 11, t: 100 }, false],
    [{ x: 0, y: 0, t: 0 }, { x: 0, y: 0, t: 351 }, false],
  ])('a press at %j lifted at %j is a tap: %s', (down, up, tap) => {
    expect(isTap(down, up)).toBe(tap);
  });

  it.each([
    [null, { x: 0, y: 0, t: 0 }, false],
    [{ x: 0, y: 0, t: 0 }, { x: 0, y: 32, t: 300 }, true],
    [{ x: 0, y: 0, t: 0 }, { x: 0, y: 0, t: 301 }, false],
    [{ x: 0, y: 0, t: 0 }, { x: 33, y: 0, t: 100 }, false],
  ])('after a tap at %j, one at %j is a double tap: %s', (previous, tap, double) => {
    expect(isDoubleTap(previous, tap)).toBe(double);
  });
});

describe('keeping the photograph in view', () => {
  it('fits the photograph inside the frame', () => {
    expect(full).toEqual({ width: 400, height: 300 });
    expect(tall).toEqual({ width: 200, height: 300 });
  });

  it.each([
    ['pulled past the top left', full, { scale: 2, x: 50, y: 20 }, { scale: 2, x: 0, y: 0 }],
    ['pulled past the bottom right', full, { scale: 2, x: -900, y: -900 }, { scale: 2, x: -400, y: -300 }],
    ['narrower than the frame', tall, { scale: 1.5, x: -80, y: -500 }, { scale: 1.5, x: 50, y: -150 }],
    ['at fit', tall, { scale: 1, x: -80, y: 40 }, { scale: 1, x: 100, y: 0 }],
    ['beyond the scales', full, { scale: 9, x: 0, y: 0 }, { scale: 4, x: 0, y: 0 }],
  ])('%s', (_case, fitted, view, clamped) => {
    expect(clampView(view, fitted, frame)).toEqual(clamped);
  });
});

describe('zooming', () => {
  it.each([
    ['about a point, which stays put', fit, 2, { scale: 2, x: -100, y: -75 }],
    ['no further than 4 times', fit, 10, { scale: 4, x: -300, y: -225 }],
    ['no smaller than the fit', { scale: 2, x: -100, y: -75 }, 0.5, fit],
  ])('%s', (_case, view, scale, zoomed) => {
    expect(zoomAbout(view, scale, { x: 100, y: 75 }, full, frame)).toEqual(zoomed);
  });

  it('a double tap looks 2.5 times closer around the point, and a second goes back to the fit', () => {
    const closer = doubleTapView(fit, { x: 200, y: 150 }, full, frame);
    expect(closer).toEqual({ scale: 2.5, x: -300, y: -225 });
    expect(doubleTapView(closer, { x: 10, y: 10 }, full, frame)).toEqual(fit);
  });

  it('two fingers spread twice as far double the scale about their middle, and carry the photograph along', () => {
    const from: [{ x: number; y: number }, { x: number; y: number }] = [{ x: 150, y: 150 }, { x: 250, y: 150 }];
    expect(pinchView(fit, from, [{ x: 100, y: 150 }, { x: 300, y: 150 }], full, frame)).toEqual({ scale: 2, x: -200, y: -150 });
    expect(pinchView(fit, from, [{ x: 120, y: 140 }, { x: 320, y: 140 }], full, frame)).toEqual({ scale: 2, x: -180, y: -160 });
  });
});
