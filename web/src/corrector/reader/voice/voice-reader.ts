// The one voice reader of the interface: it reads a voiced chapter aloud
// block by block with the recorded clips, follows the sentence being read,
// stops before the worked examples the student has not opened yet, and
// survives screen changes. One audio element plays every clip.
import { useSyncExternalStore } from 'react';
import type { Invoke } from '../../../bridge/command-map';
import { bytesOfBase64 } from '../../../notebook/pages/bytes';
import { KEYS, readBookStopsBeforeExample, readVoice, writeLocal } from '../../../storage/disk';
import type { Block, ChapterRecord, MarginEntry, VoiceClip, VoiceName } from '../../library/model';
import { bookState, updateBookState } from '../book-state';

// A failed fetch is tried once more after this, when the block still plays.
export const CLIP_RETRY_MS = 1500;
// Clips kept as object addresses while the interface runs; the oldest go.
export const CLIP_CACHE_LIMIT = 64;
export const SPEEDS = [0.5, 1, 1.5, 2] as const;
const MEDIA_TYPE = 'audio/mpeg';

// What the voice_clip command answers.
export interface ClipAnswer {
  base64: string;
  type?: string;
}
export type ClipFetch = (args: { file: string; hash: string }) => Promise<ClipAnswer>;

// What a chapter, a lesson or a figure sentence gives the reader: its blocks
// in order, their sentences, their clips and the margin's try-it-first ranges.
export type VoiceRecord = Pick<ChapterRecord, 'ficheiro' | 'blocos' | 'partes' | 'vozes'> & {
  margem?: Record<string, MarginEntry>;
};

export interface VoiceState {
  livro: string | null;
  // Chapter file, or a pseudo file "licao:…" or "como:…".
  ficheiro: string | null;
  bloco: string | null;
  parte: number;
  tocando: boolean;
  parouEm: string | null;
  velocidade: number;
  dobrado: boolean;
  falta: number;
  semVoz: boolean;
  // The voice whose clips are read, and the current block's sentence count.
  voz: VoiceName;
  frases: number;
}

const initialState = (velocidade = 1): VoiceState => ({
  livro: null,
  ficheiro: null,
  bloco: null,
  parte: 0,
  tocando: false,
  parouEm: null,
  velocidade,
  dobrado: false,
  falta: 0,
  semVoz: false,
  voz: 'eve',
  frases: 0,
});

// ---- Pure reading rules --------------------------------------------------

// The chapter's clips in the chosen voice, else in Eve's.
export function clipsOf(record: Pick<VoiceRecord, 'vozes'>, voice: VoiceName): Record<string, VoiceClip> {
  return record.vozes?.[voice] ?? record.vozes?.eve ?? {};
}

export function voiceRead(record: Pick<VoiceRecord, 'vozes'>, voice: VoiceName): VoiceName {
  return record.vozes?.[voice] ? voice : 'eve';
}

// Every block covered by a try-it-first range whose owner is not discovered.
export function coveredBlocks(record: Pick<VoiceRecord, 'blocos' | 'margem'>, descobertos: readonly string[]): Set<string> {
  const covered = new Set<string>();
  const position = new Map(record.blocos.map((block, at) => [block.id, at]));
  const opened = new Set(descobertos);
  for (const [owner, entry] of Object.entries(record.margem ?? {})) {
    if (!entry.tenta || opened.has(owner)) continue;
    const from = position.get(entry.tenta.de);
    const to = position.get(entry.tenta.ate);
    if (from === undefined || to === undefined) continue;
    for (let at = from; at <= to; at += 1) covered.add(record.blocos[at].id);
  }
  return covered;
}

// The blocks to read from a block on (itself included): those with a clip
// that no undiscovered try-it-first range covers. From the start without one.
export function blocksToRead(
  record: Pick<VoiceRecord, 'blocos' | 'margem'>,
  clips: Record<string, VoiceClip>,
  descobertos: readonly string[],
  from?: string,
): string[] {
  const covered = coveredBlocks(record, descobertos);
  let start = from === undefined ? 0 : record.blocos.findIndex((block) => block.id === from);
  if (start < 0) start = 0;
  return record.blocos
    .slice(start)
    .filter((block) => clips[block.id] !== undefined && !covered.has(block.id))
    .map((block) => block.id);
}

// The next block to read after a block.
export function nextBlock(
  record: Pick<VoiceRecord, 'blocos' | 'margem'>,
  clips: Record<string, VoiceClip>,
  descobertos: readonly string[],
  current: string,
): string | null {
  const at = record.blocos.findIndex((block) => block.id === current);
  const after = record.blocos[at + 1];
  if (at < 0 || !after) return null;
  return blocksToRead(record, clips, descobertos, after.id)[0] ?? null;
}

// The nearest earlier block with a clip.
export function previousBlock(record: Pick<VoiceRecord, 'blocos'>, clips: Record<string, VoiceClip>, current: string): string | null {
  const at = record.blocos.findIndex((block) => block.id === current);
  for (let back = at - 1; back >= 0; back -= 1) {
    if (clips[record.blocos[back].id]) return record.blocos[back].id;
  }
  return null;
}

// The sentence being read at a time of the clip: the part of the last mark
// at or before it.
export function sentenceAt(marcas: readonly [number, number][], ms: number): number {
  let part = 0;
  for (const [at, index] of marcas) {
    if (at > ms) break;
    part = index;
  }
  return part;
}

export function remainingMs(clips: Record<string, VoiceClip>, blocks: readonly string[]): number {
  return blocks.reduce((sum, id) => sum + (clips[id]?.ms ?? 0), 0);
}

export const remainingMinutes = (ms: number, speed: number) => Math.max(1, Math.round(ms / 60000 / speed));

// A block the voice stops after: one that owns a try-it-first range not yet
// discovered, or a stop of a lesson reading.
export function stopsAfter(
  record: Pick<VoiceRecord, 'margem'>,
  block: string,
  descobertos: readonly string[],
  lessonStops: readonly string[],
): boolean {
  if (lessonStops.includes(block)) return true;
  return record.margem?.[block]?.tenta !== undefined && !descobertos.includes(block);
}

// ---- The switch "Stop before each example" -------------------------------

// Read from storage every time, so every screen that shows the switch
// agrees; the ones that change it go through setStopsBeforeExample.
const stopListeners = new Set<() => void>();

export const stopsBeforeExample = (): boolean => readBookStopsBeforeExample();

export function setStopsBeforeExample(on: boolean): void {
  writeLocal(KEYS.bookStop, on ? 'sim' : 'nao');
  for (const listener of [...stopListeners]) listener();
}

export function useStopsBeforeExample(): boolean {
  return useSyncExternalStore((listener) => {
    stopListeners.add(listener);
    return () => stopListeners.delete(listener);
  }, stopsBeforeExample);
}

// ---- Audio and clips -----------------------------------------------------

// The little of an audio element the reader uses, so tests can play a fake.
export interface VoiceAudio {
  // The address loaded, or null.
  readonly source: string | null;
  load(source: string | null): void;
  play(): Promise<void>;
  pause(): void;
  // Milliseconds played of the loaded clip.
  readonly time: number;
  readonly ended: boolean;
  rate: number;
  onEnded(handler: () => void): void;
}

export function elementAudio(element: HTMLAudioElement): VoiceAudio {
  let source: string | null = null;
  return {
    get source() {
      return source;
    },
    load(next) {
      source = next;
      if (next === null) element.removeAttribute('src');
      else element.src = next;
      element.load();
    },
    play: () => element.play(),
    pause: () => element.pause(),
    get time() {
      return element.currentTime * 1000;
    },
    get ended() {
      return element.ended;
    },
    get rate() {
      return element.playbackRate;
    },
    set rate(value: number) {
      element.playbackRate = value;
    },
    onEnded(handler) {
      element.addEventListener('ended', handler);
    },
  };
}

export interface VoiceDeps {
  audio: () => VoiceAudio;
  fetchClip: () => ClipFetch | null;
  addressOf: (blob: Blob) => string;
  revoke: (address: string) => void;
  frame: (step: () => void) => number;
  cancelFrame: (handle: number) => void;
  later: (step: () => void, ms: number) => unknown;
  voice: () => VoiceName;
  stopsBeforeExample: () => boolean;
  discovered: (bookId: string) => string[];
  discover: (bookId: string, blockId: string) => void;
}

// Fetched clips as object addresses, per file and hash, the oldest dropped
// (and revoked) past the limit; a fetch that fails leaves nothing behind.
export class ClipCache {
  private readonly entries = new Map<string, Promise<string>>();

  constructor(private readonly deps: Pick<VoiceDeps, 'fetchClip' | 'addressOf' | 'revoke'>) {}

  get size(): number {
    return this.entries.size;
  }

  get(clip: Pick<VoiceClip, 'ficheiro' | 'hash'>): Promise<string> {
    const key = `${clip.ficheiro}#${clip.hash}`;
    const held = this.entries.get(key);
    if (held) {
      this.entries.delete(key);
      this.entries.set(key, held);
      return held;
    }
    const fetched = this.fetch(clip);
    this.entries.set(key, fetched);
    fetched.catch(() => {
      if (this.entries.get(key) === fetched) this.entries.delete(key);
    });
    while (this.entries.size > CLIP_CACHE_LIMIT) {
      const [oldest, address] = this.entries.entries().next().value as [string, Promise<string>];
      this.entries.delete(oldest);
      address.then(this.deps.revoke, () => undefined);
    }
    return fetched;
  }

  private async fetch(clip: Pick<VoiceClip, 'ficheiro' | 'hash'>): Promise<string> {
    const fetchClip = this.deps.fetchClip();
    if (!fetchClip) throw new Error('no voice service');
    const answer = await fetchClip({ file: clip.ficheiro, hash: clip.hash });
    const bytes = bytesOfBase64(answer.base64);
    return this.deps.addressOf(new Blob([bytes], { type: answer.type ?? MEDIA_TYPE }));
  }
}

// ---- The reader ----------------------------------------------------------

interface Reading {
  record: VoiceRecord;
  clips: Record<string, VoiceClip>;
  lessonStops: string[];
  // The chapter a fragment interrupted, given back when the fragment ends.
  resume: { reading: Reading; state: VoiceState } | null;
  // A fragment reads only these blocks.
  only: string[] | null;
}

export class VoiceReader {
  private state: VoiceState = initialState();
  private readonly listeners = new Set<() => void>();
  private reading: Reading | null = null;
  private audioElement: VoiceAudio | null = null;
  // Every play and every pause takes a new run; an older fetch that answers
  // afterwards is ignored.
  private run = 0;
  private frameHandle: number | null = null;
  // The block whose clip the audio element holds.
  private loadedBlock: string | null = null;
  readonly cache: ClipCache;

  constructor(private readonly deps: VoiceDeps) {
    this.cache = new ClipCache(deps);
  }

  get current(): VoiceState {
    return this.state;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  play_chapter(chapter: VoiceRecord, bookId: string, fromBlock?: string, lessonStops: string[] = []): void {
    this.halt();
    this.begin({ record: chapter, clips: {}, lessonStops, resume: null, only: null }, bookId, fromBlock);
  }

  // Reads the given blocks of a lesson or of a figure's sentence, then gives
  // the chapter being read back, not playing.
  play_fragment(record: VoiceRecord, bookId: string, blockIds: string[], lessonStops: string[] = []): void {
    const interrupted = this.reading && !this.reading.only ? { reading: this.reading, state: { ...this.state, tocando: false } } : this.reading?.resume ?? null;
    this.halt();
    this.begin({ record, clips: {}, lessonStops, resume: interrupted, only: blockIds }, bookId, blockIds[0]);
  }

  toggle_voice(): void {
    const { bloco, tocando } = this.state;
    if (!this.reading || bloco === null) return;
    if (tocando) {
      this.halt();
      this.set({ tocando: false });
      return;
    }
    const audio = this.audio();
    const clip = this.reading.clips[bloco];
    if (clip && audio.source !== null && this.loadedBlock === bloco && !audio.ended) {
      const run = ++this.run;
      this.set({ tocando: true, semVoz: false });
      audio.rate = this.state.velocidade;
      audio.play().then(
        () => this.follow(run),
        () => this.refused(run),
      );
      return;
    }
    this.play_block(bloco);
  }

  next_clip(): void {
    const { bloco } = this.state;
    if (!this.reading || bloco === null) return;
    const next = this.next_of(bloco);
    if (next !== null) this.play_block(next);
  }

  previous_clip(): void {
    const { bloco } = this.state;
    if (!this.reading || bloco === null) return;
    const earlier = this.previous_of(bloco);
    this.play_block(earlier ?? bloco);
  }

  // After a stop before an example: the range is opened (a lesson stop
  // opens nothing) and the reading goes on.
  continue_after_stop(): void {
    const { parouEm, livro } = this.state;
    if (!this.reading || parouEm === null) return;
    if (livro !== null && !this.reading.lessonStops.includes(parouEm) && !this.deps.discovered(livro).includes(parouEm)) {
      this.deps.discover(livro, parouEm);
    }
    this.set({ parouEm: null });
    const next = this.next_of(parouEm);
    if (next !== null) this.play_block(next);
    else this.finish();
  }

  close_voice(): void {
    this.halt();
    this.audioElement?.load(null);
    this.reading = null;
    this.set(initialState(this.state.velocidade));
  }

  fold_voice(folded: boolean = !this.state.dobrado): void {
    this.set({ dobrado: folded });
  }

  set_speed(speed: number): void {
    if (this.audioElement) this.audioElement.rate = speed;
    this.set({ velocidade: speed });
  }

  // Pauses and forgets the source.
  stop_voice(): void {
    this.halt();
    if (this.audioElement) this.audioElement.load(null);
    this.set({ tocando: false });
  }

  // ---- inside ----

  private audio(): VoiceAudio {
    if (!this.audioElement) {
      this.audioElement = this.deps.audio();
      this.audioElement.onEnded(() => this.ended());
    }
    return this.audioElement;
  }

  private begin(reading: Reading, bookId: string, fromBlock?: string): void {
    const voice = this.deps.voice();
    reading.clips = clipsOf(reading.record, voice);
    this.reading = reading;
    this.state = { ...this.state, livro: bookId };
    const blocks = this.readable(fromBlock);
    this.set({
      ficheiro: reading.record.ficheiro,
      bloco: blocks[0] ?? null,
      parte: 0,
      tocando: false,
      parouEm: null,
      dobrado: false,
      semVoz: false,
      falta: remainingMs(reading.clips, blocks),
      voz: voiceRead(reading.record, voice),
      frases: 0,
    });
    if (blocks[0] !== undefined) this.play_block(blocks[0]);
  }

  // The blocks to read from a block on, within a fragment's own blocks.
  private readable(from?: string): string[] {
    const reading = this.reading;
    if (!reading) return [];
    const book = this.state.livro;
    const blocks = blocksToRead(reading.record, reading.clips, book === null ? [] : this.deps.discovered(book), from);
    return reading.only ? blocks.filter((id) => reading.only!.includes(id)) : blocks;
  }

  private next_of(block: string): string | null {
    const reading = this.reading!;
    const at = reading.record.blocos.findIndex((b: Block) => b.id === block);
    const after = reading.record.blocos[at + 1];
    if (at < 0 || !after) return null;
    return this.readable(after.id)[0] ?? null;
  }

  private previous_of(block: string): string | null {
    const reading = this.reading!;
    const earlier = previousBlock(reading.record, reading.clips, block);
    if (earlier !== null && reading.only && !reading.only.includes(earlier)) return null;
    return earlier;
  }

  private play_block(block: string): void {
    const reading = this.reading;
    if (!reading) return;
    const clip = reading.clips[block];
    this.halt();
    this.loadedBlock = null;
    const run = ++this.run;
    this.set({
      bloco: block,
      parte: 0,
      tocando: true,
      parouEm: null,
      semVoz: false,
      falta: remainingMs(reading.clips, this.readable(block)),
      frases: reading.record.partes?.[block]?.length ?? clip?.marcas.length ?? 0,
    });
    if (!clip) {
      this.set({ tocando: false, semVoz: true });
      return;
    }
    this.fetch_and_play(run, block, clip, false);
  }

  private fetch_and_play(run: number, block: string, clip: VoiceClip, retried: boolean): void {
    this.cache.get(clip).then(
      (address) => {
        if (run !== this.run) return;
        const audio = this.audio();
        audio.load(address);
        this.loadedBlock = block;
        audio.rate = this.state.velocidade;
        audio.play().then(
          () => this.follow(run),
          () => this.refused(run),
        );
        this.prefetch(block);
      },
      () => {
        if (run !== this.run) return;
        if (retried) {
          this.set({ tocando: false, semVoz: true });
          return;
        }
        this.deps.later(() => {
          if (run === this.run && this.state.bloco === block && this.state.tocando) this.fetch_and_play(run, block, clip, true);
        }, CLIP_RETRY_MS);
      },
    );
  }

  // The next clip is fetched while this one plays.
  private prefetch(block: string): void {
    const next = this.next_of(block);
    const clip = next === null ? undefined : this.reading?.clips[next];
    if (clip) this.cache.get(clip).catch(() => undefined);
  }

  // An audio element that refuses to play leaves the reader not playing.
  private refused(run: number): void {
    if (run !== this.run) return;
    this.halt();
    this.set({ tocando: false });
  }

  // Follows the sentence being read, once a frame, while the run lasts.
  private follow(run: number): void {
    if (run !== this.run) return;
    const step = () => {
      this.frameHandle = null;
      if (run !== this.run || !this.reading || this.state.bloco === null) return;
      const clip = this.reading.clips[this.state.bloco];
      const part = clip ? sentenceAt(clip.marcas, this.audio().time) : 0;
      if (part !== this.state.parte) this.set({ parte: part });
      this.frameHandle = this.deps.frame(step);
    };
    step();
  }

  private ended(): void {
    const reading = this.reading;
    const { bloco, livro, tocando } = this.state;
    if (!reading || bloco === null || !tocando || this.loadedBlock !== bloco) return;
    this.halt();
    const discovered = livro === null ? [] : this.deps.discovered(livro);
    if (this.deps.stopsBeforeExample() && stopsAfter(reading.record, bloco, discovered, reading.lessonStops)) {
      this.set({ tocando: false, parouEm: bloco, dobrado: true });
      return;
    }
    const next = this.next_of(bloco);
    if (next !== null) this.play_block(next);
    else this.finish();
  }

  // After the last block: a fragment gives the interrupted chapter back; a
  // chapter stops.
  private finish(): void {
    const resume = this.reading?.resume;
    if (resume) {
      this.reading = resume.reading;
      this.audio().load(null);
      this.loadedBlock = null;
      this.set({ ...resume.state, tocando: false, velocidade: this.state.velocidade });
      return;
    }
    this.set({ tocando: false, falta: 0 });
  }

  // Stops what plays now and cancels whatever was on its way.
  private halt(): void {
    this.run += 1;
    if (this.frameHandle !== null) this.deps.cancelFrame(this.frameHandle);
    this.frameHandle = null;
    this.audioElement?.pause();
  }

  private set(change: Partial<VoiceState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }
}

// ---- The interface's reader ----------------------------------------------

let voiceInvoke: ClipFetch | null = null;

// The reader screen hands the shell's invoke over, for voice_clip.
export function setVoiceInvoke(invoke: Invoke | null): void {
  voiceInvoke = invoke === null ? null : (args) => invoke('voice_clip', args);
}

// The one audio element, kept in the page (hidden) so a walk can watch it.
function page_audio(): VoiceAudio {
  const element = document.createElement('audio');
  element.dataset.voiceAudio = '';
  element.hidden = true;
  document.body.append(element);
  return elementAudio(element);
}

const browserDeps: VoiceDeps = {
  audio: page_audio,
  fetchClip: () => voiceInvoke,
  addressOf: (blob) => URL.createObjectURL(blob),
  revoke: (address) => URL.revokeObjectURL(address),
  frame: (step) => requestAnimationFrame(step),
  cancelFrame: (handle) => cancelAnimationFrame(handle),
  later: (step, ms) => setTimeout(step, ms),
  voice: readVoice,
  stopsBeforeExample: stopsBeforeExample,
  discovered: (bookId) => bookState(bookId).descobertos,
  discover: (bookId, blockId) =>
    void updateBookState(bookId, (state) =>
      state.descobertos.includes(blockId) ? state : { ...state, descobertos: [...state.descobertos, blockId] },
    ),
};

const reader = new VoiceReader(browserDeps);

export const playChapter = (chapter: VoiceRecord, bookId: string, fromBlock?: string, lessonStops?: string[]) =>
  reader.play_chapter(chapter, bookId, fromBlock, lessonStops);
export const playFragment = (record: VoiceRecord, bookId: string, blockIds: string[], lessonStops?: string[]) =>
  reader.play_fragment(record, bookId, blockIds, lessonStops);
export const toggleVoice = () => reader.toggle_voice();
export const nextClip = () => reader.next_clip();
export const previousClip = () => reader.previous_clip();
export const continueAfterStop = () => reader.continue_after_stop();
export const closeVoice = () => reader.close_voice();
export const foldVoice = (folded?: boolean) => reader.fold_voice(folded);
export const setSpeed = (speed: number) => reader.set_speed(speed);
export const stopVoice = () => reader.stop_voice();

export function voiceState(): VoiceState {
  return reader.current;
}

export function useVoiceState(): VoiceState {
  return useSyncExternalStore(
    (listener) => reader.subscribe(listener),
    () => reader.current,
  );
}
