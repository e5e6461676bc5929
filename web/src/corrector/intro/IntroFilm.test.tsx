import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { KEYS } from '../../storage/disk';
import type { HeldEntry } from '../history';
import IntroFilm from './IntroFilm';
import type { ScoreAudio, ScoreHost } from './score';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The page has no canvas to draw on here; the film draws nothing and still runs.
beforeAll(() => {
  HTMLCanvasElement.prototype.getContext = (() => null) as typeof HTMLCanvasElement.prototype.getContext;
});

// Frames run when the test says so.
const frames = {
  clock: 0,
  waiting: new Map<number, () => void>(),
  next: 1,
  now: () => frames.clock,
  requestFrame: (callback: () => void) => {
    const handle = frames.next++;
    frames.waiting.set(handle, callback);
    return handle;
  },
  cancelFrame: (handle: number) => void frames.waiting.delete(handle),
};

async function frame(ms: number) {
  frames.clock += ms;
  const callbacks = [...frames.waiting.values()];
  frames.waiting.clear();
  await act(async () => callbacks.forEach((callback) => callback()));
}

const silentScore: ScoreHost = {
  fetchScore: () => Promise.reject(new Error('no score here')),
  makeAudio: () => ({}) as ScoreAudio,
  objectUrl: () => '',
  revokeUrl: () => {},
  now: () => frames.clock,
};

interface Held {
  pushed: number;
  removed: number;
  onBack: () => void;
}

let root: Root | null = null;
let held: Held;
let done: number;

beforeEach(() => {
  localStorage.clear();
  frames.clock = 0;
  frames.waiting.clear();
  done = 0;
});

afterEach(() => {
  if (root) act(() => root!.unmount());
  root = null;
});

async function mountFilm() {
  held = { pushed: 0, removed: 0, onBack: () => {} };
  const hold = (onBack: () => void): HeldEntry => {
    held.pushed += 1;
    held.onBack = onBack;
    return {
      restore: () => void (held.pushed += 1),
      remove: async () => void (held.removed += 1),
    };
  };
  const container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root!.render(<IntroFilm onDone={() => (done += 1)} hold={hold} scoreHost={silentScore} frames={frames} />));
  await act(async () => {});
}

const film = () => document.querySelector<HTMLElement>('[role=dialog]')!;
const button = (name: string) => [...film().querySelectorAll('button')].find((b) => b.textContent === name) ?? null;
const press = async (name: string) => {
  const found = button(name);
  if (!found) throw new Error(`no button ${name}; buttons: ${[...film().querySelectorAll('button')].map((b) => b.textContent)}`);
  await act(async () => found.click());
};
const key = async (name: string, target: Element = film()) => {
  await act(async () => target.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true })));
};
const clickStage = () => act(async () => film().querySelector<HTMLElement>('.cx-intro-canvas')!.click());
const position = () => film().querySelector('.cx-intro-position')?.textContent ?? null;

describe('the introduction film', () => {
  it('opens as a modal layer labelled by its heading, focused and playing, with one history entry', async () => {
    await mountFilm();
    expect(film().getAttribute('aria-labelledby')).toBeTruthy();
    expect(document.getElementById(film().getAttribute('aria-labelledby')!)?.textContent).toBe("Kelvra's introduction");
    expect(document.activeElement).toBe(film());
    expect(held.pushed).toBe(1);
    expect(button('Pause')).not.toBeNull();
    expect(button('Skip')).not.toBeNull();
    await frame(16);
    await frame(2000);
    expect(film().querySelector('.cx-intro-caption')!.textContent).toBe(
      'Long ago, a scribe copied out problems of numberand wrote down every step of his working.',
    );
  });

  it('pauses on a click of the stage, with the controls and the position, and moves by parts and speeds', async () => {
    await mountFilm();
    await frame(16);
    await frame(1500);
    await clickStage();
    expect(position()).toBe('The scribe · 1 s of 54');
    expect(button('1×')!.getAttribute('aria-pressed')).toBe('true');
    await press('Next part');
    expect(position()).toBe('Problem 24 · 6 s of 54');
    await press('Next part');
    await press('Previous part');
    expect(position()).toBe('Problem 24 · 6 s of 54');
    await press('1.5×');
    expect([button('1.5×')!.getAttribute('aria-pressed'), button('1×')!.getAttribute('aria-pressed')]).toEqual(['true', 'false']);
    await key(' ');
    expect(position()).toBeNull();
    await frame(16);
    await frame(1000);
    await key(' ');
    expect(position()).toBe('Problem 24 · 8 s of 54');
  });

  it('ends on "Skip": seen is stored, the entry removed, then onDone once', async () => {
    await mountFilm();
    await press('Skip');
    await act(async () => {});
    expect([localStorage.getItem(KEYS.introSeen), held.removed, done]).toEqual(['0.1', 1, 1]);
    await key('Escape');
    expect(done).toBe(1);
  });

  it('ends at the close with "Begin"; a click there does nothing, and the question opens the card', async () => {
    await mountFilm();
    await clickStage();
    for (let i = 0; i < 10; i += 1) await press('Next part');
    await press('Play');
    await frame(16);
    for (let i = 0; i < 3; i += 1) await frame(1000);
    expect([button('Skip'), button('Pause'), position()]).toEqual([null, null, null]);
    expect(film().querySelector('.cx-intro-name')!.textContent).toBe('The Scribe');
    await clickStage();
    expect(button('Play')).toBeNull();

    await press('Why this name?');
    const card = film().querySelector('.cx-intro-card')!;
    expect(document.activeElement).toBe(card);
    expect(card.textContent).toContain('The music was generated for this film');
    expect(card.querySelector('[role=img]')!.getAttribute('aria-label')).toContain('A scroll');
    await key('Escape', card);
    expect(film().querySelector('.cx-intro-card')).toBeNull();
    expect(done).toBe(0);

    await press('Begin');
    await act(async () => {});
    expect([localStorage.getItem(KEYS.introSeen), done]).toEqual(['0.1', 1]);
  });

  it('going back closes the card and keeps the film, or else ends it as skipped', async () => {
    await mountFilm();
    await clickStage();
    for (let i = 0; i < 10; i += 1) await press('Next part');
    await press('Play');
    await frame(16);
    for (let i = 0; i < 3; i += 1) await frame(1000);
    await press('Why this name?');
    await act(async () => held.onBack());
    expect([film().querySelector('.cx-intro-card'), held.pushed, done]).toEqual([null, 2, 0]);
    await act(async () => held.onBack());
    await act(async () => {});
    expect([localStorage.getItem(KEYS.introSeen), done]).toEqual(['0.1', 1]);
  });

  it('offers to turn the sound on when it is stored off, and stores the choice', async () => {
    localStorage.setItem(KEYS.introSound, 'off');
    await mountFilm();
    await press('Turn the sound on');
    expect(localStorage.getItem(KEYS.introSound)).toBeNull();
    await press('Turn the sound off');
    expect(localStorage.getItem(KEYS.introSound)).toBe('off');
  });
});
