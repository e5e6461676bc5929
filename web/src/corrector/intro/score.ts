// The film's music: fetched as one file, played from memory, and kept in
// step with film time. It sounds only while the film plays with the sound
// on; a browser that will not start sound without a gesture leaves it
// asking, and a score that cannot be fetched leaves the film silent.
import { KEYS, readIntroSound, readTrialVolume, writeLocal } from '../../storage/disk';

export interface MusicState {
  ready: boolean;
  playing: boolean;
  at: number;
  rate: number;
  volume: number;
  on: boolean;
  refused: boolean;
}

// What the sound button shows.
export type SoundButton = 'on' | 'off' | 'asking';

// The part of an audio element the score uses.
export interface ScoreAudio {
  src: string;
  currentTime: number;
  playbackRate: number;
  preservesPitch: boolean;
  volume: number;
  readonly paused: boolean;
  play(): Promise<void>;
  pause(): void;
}

export interface ScoreHost {
  fetchScore(): Promise<Blob>;
  makeAudio(): ScoreAudio;
  objectUrl(blob: Blob): string;
  revokeUrl(url: string): void;
  now(): number;
}

export interface FilmMoment {
  t: number;
  speed: number;
  playing: boolean;
  gone: boolean;
}

// Drifting further than this from the film moves the score back to it, at
// most once every MOVE_SPACING_MS unless the move is forced.
export const DRIFT_LIMIT = 1;
export const MOVE_SPACING_MS = 4000;
// A score starting further off than this is moved before it starts.
export const START_LIMIT = 0.15;
// A file that names no type is taken as MPEG audio.
const DEFAULT_TYPE = 'audio/mpeg';

export class Score {
  private audio: ScoreAudio | null = null;
  private url: string | null = null;
  private on = readIntroSound();
  private refused = false;
  private starting = false;
  private sounding = false;
  private lastMove = -Infinity;
  private latest: FilmMoment = { t: 0, speed: 1, playing: false, gone: false };
  private readonly volume = readTrialVolume();
  private readonly listeners = new Set<() => void>();
  private dropped = false;

  constructor(private readonly host: ScoreHost) {}

  // Starts fetching; the score joins in once it is in memory.
  load(): Promise<void> {
    return this.host.fetchScore().then(
      (blob) => {
        if (this.dropped) return;
        const typed = blob.type === '' ? new Blob([blob], { type: DEFAULT_TYPE }) : blob;
        this.url = this.host.objectUrl(typed);
        const audio = this.host.makeAudio();
        audio.src = this.url;
        audio.preservesPitch = true;
        audio.volume = this.volume;
        this.audio = audio;
        this.follow(this.latest, true);
        this.changed();
      },
      () => {
        // Silent film.
      },
    );
  }

  onChange(listener: () => void): void {
    this.listeners.add(listener);
  }

  get state(): MusicState {
    return {
      ready: this.audio !== null,
      playing: this.sounding,
      at: this.audio?.currentTime ?? 0,
      rate: this.audio?.playbackRate ?? 1,
      volume: this.volume,
      on: this.on,
      refused: this.refused,
    };
  }

  get button(): SoundButton {
    if (this.refused) return 'asking';
    return this.on ? 'on' : 'off';
  }

  // Brings the score in line with the film; `force` allows a move at once.
  follow(film: FilmMoment, force: boolean): void {
    this.latest = film;
    const audio = this.audio;
    if (!audio) return;
    if (audio.playbackRate !== film.speed) audio.playbackRate = film.speed;
    const wanted = film.playing && this.on && !film.gone && !this.refused;
    if (!wanted) {
      if (!audio.paused) audio.pause();
      if (this.sounding) {
        this.sounding = false;
        this.changed();
      }
      return;
    }
    if (this.starting) return;
    if (audio.paused) {
      if (Math.abs(audio.currentTime - film.t) > START_LIMIT) this.move(film.t);
      this.start(audio);
      return;
    }
    const now = this.host.now();
    if (Math.abs(audio.currentTime - film.t) > DRIFT_LIMIT && (force || now - this.lastMove >= MOVE_SPACING_MS)) this.move(film.t);
  }

  // The sound button: asking retries without changing the stored choice;
  // otherwise the choice is switched and stored ("off", or no key for on).
  toggle(film: FilmMoment): void {
    if (this.refused) {
      this.refused = false;
    } else {
      this.on = !this.on;
      writeLocal(KEYS.introSound, this.on ? null : 'off');
    }
    this.changed();
    this.follow(film, true);
  }

  destroy(): void {
    this.dropped = true;
    this.audio?.pause();
    if (this.audio) this.audio.src = '';
    this.audio = null;
    if (this.url !== null) this.host.revokeUrl(this.url);
    this.url = null;
    this.sounding = false;
    this.listeners.clear();
  }

  private move(t: number): void {
    if (!this.audio) return;
    this.audio.currentTime = t;
    this.lastMove = this.host.now();
  }

  private start(audio: ScoreAudio): void {
    this.starting = true;
    let started: Promise<void>;
    try {
      started = audio.play();
    } catch (failure) {
      started = Promise.reject(failure);
    }
    started.then(
      () => {
        this.starting = false;
        if (this.audio !== audio) return;
        this.sounding = true;
        this.changed();
        // The film may have paused while the score was starting.
        this.follow(this.latest, false);
      },
      (failure: unknown) => {
        this.starting = false;
        if (this.audio !== audio) return;
        const name = (failure as { name?: unknown } | null)?.name;
        // A pause while the start was pending interrupts it; that is no fault.
        if (name === 'AbortError') {
          this.follow(this.latest, false);
          return;
        }
        if (name === 'NotAllowedError') this.refused = true;
        else this.drop();
        this.changed();
      },
    );
  }

  // A score that will not play leaves the film silent.
  private drop(): void {
    const audio = this.audio;
    this.audio = null;
    audio?.pause();
    if (this.url !== null) this.host.revokeUrl(this.url);
    this.url = null;
  }

  private changed(): void {
    for (const listener of [...this.listeners]) listener();
  }
}

// The score in the page: fetched from the bundled file into an audio element.
export function browserScoreHost(url: string): ScoreHost {
  return {
    fetchScore: async () => {
      const answer = await fetch(url);
      if (!answer.ok) throw new Error(`score: ${answer.status}`);
      return answer.blob();
    },
    makeAudio: () => new Audio() as ScoreAudio,
    objectUrl: (blob) => URL.createObjectURL(blob),
    revokeUrl: (objectUrl) => URL.revokeObjectURL(objectUrl),
    now: () => performance.now(),
  };
}
