import { describe, expect, it } from 'vitest';
import { StripSlide, slideTarget } from './strip-slide';

describe('slideTarget', () => {
  it.each([
    // right edge, offset, target (view 1000)
    [500, 0, null],
    [620, 0, null],
    [700, 0, 400],
    [1021, 400, 721],
    [500, 400, 200],
    [100, 0, null],
    [200, 400, 0],
    [150, 300, 0],
  ])('right edge %d at offset %d slides to %s', (right, offset, target) => {
    expect(slideTarget(right, 1000, offset)).toBe(target);
  });
});

// Timers, frames and the clock moved by hand.
function stage(reducedMotion: boolean) {
  let now = 0;
  const timers: Array<{ at: number; run: () => void } | null> = [];
  let frames: Array<((now: number) => void) | null> = [];
  const shown: number[] = [];
  const slide = new StripSlide({
    timer: { set: (run, ms) => timers.push({ at: now + ms, run }) - 1, clear: (h) => void (timers[h as number] = null) },
    frames: { request: (run) => frames.push(run) - 1, cancel: (h) => void (frames[h as number] = null) },
    now: () => now,
    reducedMotion: () => reducedMotion,
    show: (offset) => shown.push(Math.round(offset)),
  });
  const wait = (ms: number) => {
    now += ms;
    timers.forEach((t, i) => t && t.at <= now && ((timers[i] = null), t.run()));
  };
  const frame = (ms: number) => {
    now += ms;
    const due = frames;
    frames = [];
    due.forEach((run) => run?.(now));
  };
  return { slide, shown, wait, frame, pendingFrames: () => frames.filter(Boolean).length };
}

describe('StripSlide', () => {
  it('slides 350 ms after a stroke ends, easing out over 180 ms', () => {
    const { slide, shown, wait, frame, pendingFrames } = stage(false);
    slide.strokeEnded(700, 1000);
    wait(349);
    expect(shown).toEqual([]);
    wait(1);
    frame(0);
    frame(90);
    frame(90);
    // Half the time gives seven eighths of the way.
    expect(shown).toEqual([0, 350, 400]);
    expect(pendingFrames()).toBe(0);
    expect(slide.offset).toBe(400);
  });

  it('moves at once when motion is reduced', () => {
    const { slide, shown, wait, pendingFrames } = stage(true);
    slide.strokeEnded(700, 1000);
    wait(350);
    expect(shown).toEqual([400]);
    expect(pendingFrames()).toBe(0);
  });

  it('does not move the strip under a stroke begun before the slide', () => {
    const { slide, shown, wait } = stage(true);
    slide.strokeEnded(700, 1000);
    wait(200);
    slide.strokeStarted();
    wait(500);
    expect(shown).toEqual([]);
  });
});
