// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { KEYS } from '../../storage/disk';
import {
  CONTROLS_UNTIL,
  FILM_LENGTH,
  Player,
  captionAt,
  nextPartTime,
  poseAt,
  previousPartTime,
  type PlayerHost,
} from './player';
import { MOVE_SPACING_MS, Score, type ScoreAudio, type ScoreHost } from './score';

// Frames run when the test says so, at the clock the test sets.
class Frames {
  clock = 0;
  private waiting = new Map<number, () => void>();
  private next = 1;
  drawn: number[] = [];
  host: PlayerHost = {
    now: () => this.clock,
    requestFrame: (callback) => {
      const handle = this.next++;
      this.waiting.set(handle, callback);
      return handle;
    },
    cancelFrame: (handle) => void this.waiting.delete(handle),
    draw: (t) => (this.drawn.push(t), false),
  };

  // Advances the clock by `ms` and runs the frame waiting then.
  frame(ms: number): void {
    this.clock += ms;
    const callbacks = [...this.waiting.values()];
    this.waiting.clear();
    for (const callback of callbacks) callback();
  }

  get pending(): number {
    return this.waiting.size;
  }
}

class FakeAudio implements ScoreAudio {
  src = '';
  currentTime = 0;
  playbackRate = 1;
  preservesPitch = false;
  volume = 1;
  paused = true;
  moves: number[] = [];
  refuse: string | null = null;
  play(): Promise<void> {
    if (this.refuse) return Promise.reject(Object.assign(new Error('refused'), { name: this.refuse }));
    this.paused = false;
    return Promise.resolve();
  }
  pause(): void {
    this.paused = true;
  }
  // The film's own clock moves the score; a move the test makes is a seek.
  seek(t: number): void {
    this.currentTime = t;
  }
}

function scoreHost(frames: Frames, audio: FakeAudio, blob: Promise<Blob> = Promise.resolve(new Blob(['x']))): ScoreHost & { types: string[] } {
  const types: string[] = [];
  return {
    types,
    fetchScore: () => blob,
    makeAudio: () => {
      const watched = new Proxy(audio, {
        set(target, key, value) {
          if (key === 'currentTime') target.moves.push(value as number);
          return Reflect.set(target, key, value);
        },
      });
      return watched;
    },
    objectUrl: (made) => (types.push(made.type), 'blob:score'),
    revokeUrl: () => {},
    now: () => frames.clock,
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

async function film(stored: Record<string, string> = {}) {
  for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
  const frames = new Frames();
  const audio = new FakeAudio();
  const host = scoreHost(frames, audio);
  const score = new Score(host);
  const player = new Player(frames.host, score);
  await score.load();
  await settle();
  return { frames, audio, host, score, player };
}

beforeEach(() => localStorage.clear());
afterEach(() => localStorage.clear());

describe('the timeline', () => {
  it.each([
    ['previous, more than a second into a part, restarts it', previousPartTime(20.5), 19.02],
    ['previous, early in a part, goes to the one before', previousPartTime(19.5), 6.52],
    ['previous at the first part stays in it', previousPartTime(0.5), 0.02],
    ['next goes to the following mark', nextPartTime(20.5), 28.42],
    ['a mark a hair ahead counts as reached', nextPartTime(18.995), 28.42],
    ['next in the last part stays in it', nextPartTime(52), 51.02],
  ])('%s', (_name, got, wanted) => expect(got).toBeCloseTo(wanted, 6));

  it('fades a caption in over 0.6 s and out over its last 0.5 s', () => {
    expect(captionAt(1.5)).toBeNull();
    expect(captionAt(1.9)!.opacity).toBeCloseTo(0.5, 6);
    expect(captionAt(4)).toEqual({ index: 0, opacity: 1 });
    expect(captionAt(6.05)!.opacity).toBeCloseTo(0.5, 6);
    expect(captionAt(29)!.index).toBe(6);
    expect(captionAt(30.55)).toBeNull();
  });

  it('draws, with reduced motion, the pose of the interval in force', () => {
    expect([0.5, 0.8, 3.35, 9.9, 19, 50.95, 53].map(poseAt)).toEqual([0, 3.3, 3.3, 9.6, 21.4, 50.9, 53.9]);
  });
});

describe('the player', () => {
  it('adds elapsed time × speed, skips a frame after the page was hidden, and stops at the end', async () => {
    const { frames, player } = await film();
    player.play();
    frames.frame(500);
    expect(player.t).toBeCloseTo(0.5, 6);
    player.setSpeed(1.5);
    frames.frame(1000);
    expect(player.t).toBeCloseTo(2, 6);
    frames.frame(2500);
    expect(player.t).toBeCloseTo(2, 6);
    player.seek(53.9);
    frames.frame(16);
    frames.frame(1000);
    expect(player.t).toBe(FILM_LENGTH);
    expect(player.view.playing).toBe(false);
    expect(frames.pending).toBe(0);
  });

  it('restarts from 0 when played at the end, and seeks within the film', async () => {
    const { player } = await film();
    player.seek(99);
    expect(player.t).toBe(FILM_LENGTH);
    player.play();
    expect(player.t).toBe(0);
    player.seek(-3);
    expect(player.t).toBe(0);
  });

  it('toggles only while the pause controls are offered: a click after the end does nothing', async () => {
    const { player } = await film();
    player.toggle();
    expect(player.view.playing).toBe(true);
    player.toggle();
    expect(player.view.playing).toBe(false);
    player.seek(CONTROLS_UNTIL - 0.1);
    player.toggle();
    expect(player.view.playing).toBe(true);
    player.seek(FILM_LENGTH);
    player.hold();
    player.toggle();
    expect(player.view).toMatchObject({ playing: false, controls: false, closing: 4 });
  });

  it('pauses for the card and plays on when it closes, only if it was playing', async () => {
    const { player } = await film();
    player.play();
    player.open();
    expect(player.view).toMatchObject({ cardOpen: true, playing: false });
    player.close();
    expect(player.view).toMatchObject({ cardOpen: false, playing: true });
    player.hold();
    player.open();
    player.close();
    expect(player.view.playing).toBe(false);
  });

  it('publishes a new view only when what the controls show changes', async () => {
    const { frames, player } = await film();
    let published = 0;
    player.subscribe(() => (published += 1));
    player.play();
    published = 0;
    for (let i = 0; i < 30; i += 1) frames.frame(16);
    expect(published).toBe(0);
    frames.frame(600);
    expect(published).toBe(1);
  });
});

describe('the score', () => {
  it('plays from memory at the stored loudness, as MPEG audio when the file names no type', async () => {
    for (const [stored, volume] of [
      ['3', 1],
      ['abc', 1],
      ['0.4', 0.4],
      ['-2', 0],
    ] as const) {
      localStorage.setItem(KEYS.trialVolume, stored);
      const { audio, host, player } = await film();
      player.play();
      expect(audio.volume).toBe(volume);
      expect(audio.preservesPitch).toBe(true);
      expect(host.types).toEqual(['audio/mpeg']);
    }
  });

  it('sounds only while the film plays, at the film speed', async () => {
    const { audio, player, score } = await film();
    player.play();
    await settle();
    expect(score.state).toMatchObject({ playing: true, ready: true });
    player.setSpeed(1.25);
    expect(audio.playbackRate).toBe(1.25);
    player.hold();
    expect(audio.paused).toBe(true);
    player.play();
    player.destroy();
    expect(audio.paused).toBe(true);
  });

  it('follows drift past 1 s at most once in 4 s, unless forced by play or seeking', async () => {
    const { audio, frames, player } = await film();
    player.play();
    await settle();
    audio.moves = [];
    frames.frame(100);
    audio.seek(player.t + 0.9);
    frames.frame(16);
    expect(audio.moves).toEqual([]);
    audio.seek(player.t + 1.5);
    frames.frame(16);
    expect(audio.moves).toHaveLength(1);
    audio.seek(player.t + 1.5);
    frames.frame(MOVE_SPACING_MS - 200);
    expect(audio.moves).toHaveLength(1);
    frames.frame(300);
    expect(audio.moves).toHaveLength(2);
    audio.seek(player.t + 3);
    player.seek(player.t);
    expect(audio.moves).toHaveLength(3);
    expect(audio.currentTime).toBeCloseTo(player.t, 6);
  });

  it('is moved at once when it starts more than 0.15 s off', async () => {
    const { audio, player } = await film();
    audio.currentTime = 0.1;
    player.play();
    await settle();
    expect(audio.moves).toEqual([]);
    player.hold();
    audio.currentTime = 0.3;
    player.play();
    expect(audio.moves).toEqual([0]);
  });

  it('with the sound stored off stays silent, and turning it on removes the key', async () => {
    const { audio, player } = await film({ [KEYS.introSound]: 'off' });
    player.play();
    await settle();
    expect(audio.paused).toBe(true);
    expect(player.view.sound).toBe('off');
    player.toggleSound();
    await settle();
    expect(localStorage.getItem(KEYS.introSound)).toBeNull();
    expect(audio.paused).toBe(false);
    player.toggleSound();
    expect(localStorage.getItem(KEYS.introSound)).toBe('off');
  });

  it('asks for a gesture when the browser refuses to start sound, and retries without changing the choice', async () => {
    const { audio, player } = await film();
    audio.refuse = 'NotAllowedError';
    player.play();
    await settle();
    expect(player.view.sound).toBe('asking');
    audio.refuse = null;
    player.toggleSound();
    await settle();
    expect(player.view.sound).toBe('on');
    expect(audio.paused).toBe(false);
    expect(localStorage.getItem(KEYS.introSound)).toBeNull();
  });

  it('leaves the film silent when it cannot be fetched or played', async () => {
    const frames = new Frames();
    const audio = new FakeAudio();
    const score = new Score(scoreHost(frames, audio, Promise.reject(new Error('404'))));
    const player = new Player(frames.host, score);
    await score.load();
    player.play();
    frames.frame(500);
    expect(player.t).toBeCloseTo(0.5, 6);
    expect(score.state.ready).toBe(false);

    const broken = await film();
    broken.audio.refuse = 'NotSupportedError';
    broken.player.play();
    await settle();
    expect(broken.score.state.ready).toBe(false);
    expect(broken.player.view.sound).toBe('on');
  });
});
