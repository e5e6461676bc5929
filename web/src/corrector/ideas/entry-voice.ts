// Reading an entry aloud: the clips of the chosen voice (else Eve's, else
// Rex's) one after another, fetched as the book's voice fetches them; the
// sentence shown as read follows the clip's time. A clip that cannot be
// fetched or played ends the reading. It shares nothing with the book's
// voice but this: starting here stops the book's audio.
import { useSyncExternalStore } from 'react';
import { readVoice } from '../../storage/disk';
import { ClipCache, elementAudio, type ClipFetch, type VoiceAudio } from '../reader/voice/voice-reader';
import type { Entry, EntryClip } from './model';

export const ENTRY_VOICES = ['eve', 'rex'] as const;

export function entryClips(entry: Pick<Entry, 'vozes'>, voice: string): EntryClip[] {
  const voices = entry.vozes ?? {};
  for (const name of [voice, ...ENTRY_VOICES]) {
    const clips = voices[name];
    if (clips && clips.length > 0) return clips;
  }
  return [];
}

// The sentence being read: the last of the clip's whose start is at or
// before the time played; null before the first.
export function sentenceOfClip(clip: Pick<EntryClip, 'frases'>, ms: number): number | null {
  let sentence: number | null = null;
  for (const { n, desde } of clip.frases) if (desde <= ms) sentence = n;
  return sentence;
}

export interface EntryVoiceState {
  entry: string | null;
  sentence: number | null;
}

export interface EntryVoiceDeps {
  audio: () => VoiceAudio;
  fetchClip: () => ClipFetch | null;
  addressOf: (blob: Blob) => string;
  revoke: (address: string) => void;
  frame: (step: () => void) => number;
  cancelFrame: (handle: number) => void;
  voice: () => string;
  stopBook: () => void;
}

const IDLE: EntryVoiceState = { entry: null, sentence: null };

export class EntryVoice {
  private state: EntryVoiceState = IDLE;
  private readonly listeners = new Set<() => void>();
  private readonly cache: ClipCache;
  private audioElement: VoiceAudio | null = null;
  private clips: EntryClip[] = [];
  private at = 0;
  // Every start and stop takes a new run; what an older one fetched is ignored.
  private run = 0;
  private frameHandle: number | null = null;

  constructor(private readonly deps: EntryVoiceDeps) {
    this.cache = new ClipCache(deps);
  }

  get current(): EntryVoiceState {
    return this.state;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  play(entry: Entry): void {
    this.stop();
    const clips = entryClips(entry, this.deps.voice());
    if (clips.length === 0) return;
    this.deps.stopBook();
    this.clips = clips;
    this.at = 0;
    this.set({ entry: entry.id, sentence: null });
    void this.playClip(++this.run);
  }

  stop(): void {
    this.run += 1;
    if (this.frameHandle !== null) this.deps.cancelFrame(this.frameHandle);
    this.frameHandle = null;
    this.audioElement?.pause();
    if (this.state.entry !== null) this.set(IDLE);
  }

  private audio(): VoiceAudio {
    if (!this.audioElement) {
      this.audioElement = this.deps.audio();
      this.audioElement.onEnded(() => this.ended());
    }
    return this.audioElement;
  }

  private async playClip(run: number): Promise<void> {
    const clip = this.clips[this.at];
    try {
      const address = await this.cache.get(clip);
      if (run !== this.run) return;
      const audio = this.audio();
      audio.load(address);
      await audio.play();
    } catch {
      if (run === this.run) this.stop();
      return;
    }
    if (run === this.run) this.follow(run);
  }

  private follow(run: number): void {
    if (run !== this.run) return;
    const clip = this.clips[this.at];
    const sentence = sentenceOfClip(clip, this.audio().time);
    if (sentence !== null && sentence !== this.state.sentence) this.set({ sentence });
    this.frameHandle = this.deps.frame(() => this.follow(run));
  }

  private ended(): void {
    if (this.state.entry === null) return;
    if (this.frameHandle !== null) this.deps.cancelFrame(this.frameHandle);
    this.frameHandle = null;
    this.at += 1;
    if (this.at >= this.clips.length) {
      this.stop();
      return;
    }
    void this.playClip(this.run);
  }

  private set(change: Partial<EntryVoiceState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }
}

// ---- The interface's entry voice ------------------------------------------

let fetchClip: ClipFetch | null = null;

export function setEntryVoiceFetch(fetch: ClipFetch | null): void {
  fetchClip = fetch;
}

function entryAudio(): VoiceAudio {
  const element = document.createElement('audio');
  element.dataset.entryAudio = '';
  element.hidden = true;
  document.body.append(element);
  return elementAudio(element);
}

let voice: EntryVoice | null = null;

// Made on first use, so a page that never reads an entry makes no audio.
export function entryVoice(stopBook: () => void): EntryVoice {
  voice ??= new EntryVoice({
    audio: entryAudio,
    fetchClip: () => fetchClip,
    addressOf: (blob) => URL.createObjectURL(blob),
    revoke: (address) => URL.revokeObjectURL(address),
    frame: (step) => requestAnimationFrame(step),
    cancelFrame: (handle) => cancelAnimationFrame(handle),
    voice: readVoice,
    stopBook,
  });
  return voice;
}

export function useEntryVoice(reader: EntryVoice): EntryVoiceState {
  return useSyncExternalStore(
    (listener) => reader.subscribe(listener),
    () => reader.current,
  );
}
