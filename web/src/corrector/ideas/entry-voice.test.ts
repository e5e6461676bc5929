import { describe, expect, it, vi } from 'vitest';
import type { VoiceAudio } from '../reader/voice/voice-reader';
import { EntryVoice, entryClips, sentenceOfClip } from './entry-voice';
import type { Entry, EntryClip } from './model';

const clip = (ficheiro: string, frases: [number, number][]): EntryClip => ({ ficheiro, ms: 9000, hash: 'h', frases: frases.map(([n, desde]) => ({ n, desde })) });

function fakeAudio() {
  let ended: () => void = () => {};
  const audio = {
    source: null as string | null,
    time: 0,
    ended: false,
    rate: 1,
    loaded: [] as (string | null)[],
    load(next: string | null) {
      audio.source = next;
      audio.loaded.push(next);
    },
    play: vi.fn(() => Promise.resolve()),
    pause: vi.fn(),
    onEnded(handler: () => void) {
      ended = handler;
    },
    end: () => ended(),
  };
  return audio;
}

function reader(failing: string[] = []) {
  const audio = fakeAudio();
  const frames: (() => void)[] = [];
  const stopBook = vi.fn();
  const voice = new EntryVoice({
    audio: () => audio as unknown as VoiceAudio,
    fetchClip: () => async ({ file }) => {
      if (failing.includes(file)) throw new Error('gone');
      return { base64: '' };
    },
    addressOf: () => `blob:${audio.loaded.length}`,
    revoke: () => {},
    frame: (step) => frames.push(step),
    cancelFrame: () => {},
    voice: () => 'rex',
    stopBook,
  });
  const tick = () => frames.splice(0).forEach((step) => step());
  return { voice, audio, stopBook, tick };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

const ENTRY: Entry = {
  id: 'balance',
  titulo: 'Balance',
  tipo: 'objeto',
  vozes: { eve: [clip('eve/entries/a.mp3', [[1, 0], [2, 3000]]), clip('eve/entries/b.mp3', [[3, 0]])] },
};

describe('the entry voice', () => {
  it('chooses the voice asked for, else Eve, else Rex', () => {
    const rex = [clip('rex/entries/a.mp3', [])];
    expect(entryClips({ vozes: { rex } }, 'eve')).toBe(rex);
    expect(entryClips(ENTRY, 'rex')).toBe(ENTRY.vozes!.eve);
    expect(entryClips({}, 'eve')).toEqual([]);
  });

  it.each([
    [0, 1],
    [2999, 1],
    [3000, 2],
    [8000, 2],
  ])('at %i ms reads sentence %i', (ms, sentence) => {
    expect(sentenceOfClip(ENTRY.vozes!.eve[0], ms)).toBe(sentence);
  });

  it('plays the clips one after another, following the sentence, after stopping the book', async () => {
    const { voice, audio, stopBook, tick } = reader();
    voice.play(ENTRY);
    await settle();
    expect(stopBook).toHaveBeenCalledOnce();
    tick();
    expect(voice.current).toEqual({ entry: 'balance', sentence: 1 });
    audio.time = 3500;
    tick();
    expect(voice.current.sentence).toBe(2);
    audio.time = 0;
    audio.end();
    await settle();
    tick();
    expect(voice.current.sentence).toBe(3);
    audio.end();
    expect(voice.current).toEqual({ entry: null, sentence: null });
    expect(audio.play).toHaveBeenCalledTimes(2);
  });

  it('stops the reading at a clip that cannot be fetched', async () => {
    const { voice, audio } = reader(['eve/entries/b.mp3']);
    voice.play(ENTRY);
    await settle();
    audio.end();
    await settle();
    expect(voice.current).toEqual({ entry: null, sentence: null });
    expect(audio.play).toHaveBeenCalledTimes(1);
  });
});
