import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Block, VoiceClip } from '../../library/model';
import {
  CLIP_CACHE_LIMIT,
  ClipCache,
  blocksToRead,
  clipsOf,
  previousBlock,
  remainingMinutes,
  sentenceAt,
  VoiceReader,
  type ClipAnswer,
  type VoiceAudio,
  type VoiceDeps,
  type VoiceRecord,
} from './voice-reader';

const clip = (id: string, ms = 20_000): VoiceClip => ({
  ficheiro: `eve/b28/${id}.mp3`,
  ms,
  hash: `${id.replace('.', '')}000000000000000`.slice(0, 16),
  marcas: [
    [0, 0],
    [1200, 1],
    [2500, 2],
  ],
});

const block = (id: string, tipo: Block['tipo'] = 'para'): Block => ({ id, tipo, texto: id });

// c.2 opens an example whose solution, c.3 and c.4, is covered until opened.
const chapter: VoiceRecord = {
  ficheiro: '08',
  blocos: [block('c.1'), block('c.2', 'example'), block('c.3'), block('c.4', 'formula'), block('c.5'), block('c.6', 'figure'), block('c.7')],
  margem: { 'c.2': { tenta: { de: 'c.3', ate: 'c.4' } } },
  partes: { 'c.1': [[0, 3], [4, 8], [9, 12]] },
  vozes: { eve: Object.fromEntries(['c.1', 'c.2', 'c.3', 'c.5', 'c.7'].map((id) => [id, clip(id)])) },
};
const eve = clipsOf(chapter, 'eve');

describe('the blocks to read', () => {
  it.each([
    ['from the start, past the covered solution', [], undefined, ['c.1', 'c.2', 'c.5', 'c.7']],
    ['with the solution opened', ['c.2'], undefined, ['c.1', 'c.2', 'c.3', 'c.5', 'c.7']],
    ['from inside the covered range', [], 'c.3', ['c.5', 'c.7']],
    ['from a block without a clip', [], 'c.6', ['c.7']],
  ])('%s', (_, descobertos: string[], from: string | undefined, expected: string[]) => {
    expect(blocksToRead(chapter, eve, descobertos, from)).toEqual(expected);
  });

  it("reads Eve's clips when the chosen voice has none, and goes back to the nearest block with a clip", () => {
    expect(clipsOf(chapter, 'rex')).toBe(eve);
    expect(previousBlock(chapter, eve, 'c.5')).toBe('c.3');
    expect(previousBlock(chapter, eve, 'c.1')).toBeNull();
  });

  it.each([
    [30_000, 2, 1],
    [0, 1, 1],
    [150_000, 1, 3],
    [150_000, 2, 1],
    [600_000, 0.5, 20],
  ])('%i ms at speed %d is %i min', (ms, speed, minutes) => {
    expect(remainingMinutes(ms, speed)).toBe(minutes);
  });

  it.each([
    [0, 0],
    [1199, 0],
    [1200, 1],
    [9000, 2],
  ])('at %i ms the sentence is %i', (ms, part) => {
    expect(sentenceAt(clip('c.1').marcas, ms)).toBe(part);
  });
});

class FakeAudio implements VoiceAudio {
  source: string | null = null;
  time = 0;
  ended = false;
  rate = 1;
  playing = false;
  refuse = false;
  private handler: (() => void) | null = null;
  load(source: string | null) {
    this.source = source;
    this.time = 0;
    this.ended = false;
  }
  play() {
    if (this.refuse) return Promise.reject(new Error('not allowed'));
    this.playing = true;
    return Promise.resolve();
  }
  pause() {
    this.playing = false;
  }
  onEnded(handler: () => void) {
    this.handler = handler;
  }
  end() {
    this.ended = true;
    this.playing = false;
    this.handler?.();
  }
}

const settle = async () => {
  for (let turn = 0; turn < 8; turn += 1) await Promise.resolve();
};

function setup(fetched: (file: string) => Promise<ClipAnswer> = () => Promise.resolve({ base64: 'SUQz' })) {
  const audio = new FakeAudio();
  const frames: (() => void)[] = [];
  const discovered: string[] = [];
  const fetchClip = vi.fn(({ file }: { file: string }) => fetched(file));
  const addresses = new Map<Blob, string>();
  let stops = true;
  const deps: VoiceDeps = {
    audio: () => audio,
    fetchClip: () => fetchClip,
    addressOf: (blob) => {
      const address = `blob:${addresses.size}`;
      addresses.set(blob, address);
      return address;
    },
    revoke: vi.fn(),
    frame: (step) => frames.push(step),
    cancelFrame: () => undefined,
    later: (step, ms) => setTimeout(step, ms),
    voice: () => 'eve',
    stopsBeforeExample: () => stops,
    discovered: () => discovered,
    discover: (_, id) => void discovered.push(id),
  };
  const reader = new VoiceReader(deps);
  const fileOf = () => fetchClip.mock.calls.at(-1)?.[0].file;
  return { audio, frames, discovered, fetchClip, reader, fileOf, setStops: (on: boolean) => (stops = on) };
}

describe('the voice reader', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('plays a chapter from a block, with the time left of the blocks to read, and follows the sentence by its marks', async () => {
    const { audio, frames, reader } = setup();
    reader.play_chapter(chapter, 'b28', 'c.1');
    expect(reader.current).toMatchObject({ livro: 'b28', ficheiro: '08', bloco: 'c.1', tocando: true, falta: 80_000, frases: 3 });
    await settle();
    expect(audio.playing).toBe(true);
    audio.time = 1500;
    frames.shift()!();
    expect(reader.current.parte).toBe(1);
    audio.time = 2600;
    frames.shift()!();
    expect(reader.current.parte).toBe(2);
  });

  it('stops after a block that opens an undiscovered example; "Keep listening" opens it and reads the solution', async () => {
    const { audio, reader, discovered, fileOf } = setup();
    reader.play_chapter(chapter, 'b28', 'c.2');
    await settle();
    audio.end();
    expect(reader.current).toMatchObject({ tocando: false, parouEm: 'c.2', dobrado: true, bloco: 'c.2' });
    reader.continue_after_stop();
    expect(discovered).toEqual(['c.2']);
    expect(reader.current).toMatchObject({ bloco: 'c.3', tocando: true, parouEm: null });
    await settle();
    expect(fileOf()).toBe('eve/b28/c.3.mp3');
  });

  it('with the switch off, reads past the example and skips its covered solution', async () => {
    const { audio, reader, setStops } = setup();
    setStops(false);
    reader.play_chapter(chapter, 'b28', 'c.2');
    await settle();
    audio.end();
    expect(reader.current).toMatchObject({ bloco: 'c.5', tocando: true, parouEm: null });
    reader.previous_clip();
    expect(reader.current.bloco).toBe('c.3');
  });

  it('fetches the next clip while one plays, and the next sentence plays from the cache', async () => {
    const { reader, fetchClip } = setup();
    reader.play_chapter(chapter, 'b28', 'c.1');
    await settle();
    expect(fetchClip.mock.calls.map(([args]) => args.file)).toEqual(['eve/b28/c.1.mp3', 'eve/b28/c.2.mp3']);
    reader.next_clip();
    await settle();
    expect(reader.current.bloco).toBe('c.2');
    expect(fetchClip.mock.calls.map(([args]) => args.file)).toEqual(['eve/b28/c.1.mp3', 'eve/b28/c.2.mp3', 'eve/b28/c.5.mp3']);
  });

  it('tries a failed clip once more after 1,500 ms, then says the voice did not arrive; play tries again', async () => {
    vi.useFakeTimers();
    const { reader, fetchClip } = setup(() => Promise.reject(new Error('voice_unavailable')));
    reader.play_chapter(chapter, 'b28', 'c.1');
    await vi.advanceTimersByTimeAsync(1499);
    expect(fetchClip).toHaveBeenCalledTimes(1);
    expect(reader.current).toMatchObject({ tocando: true, semVoz: false });
    await vi.advanceTimersByTimeAsync(1);
    expect(fetchClip).toHaveBeenCalledTimes(2);
    expect(reader.current).toMatchObject({ tocando: false, semVoz: true });
    await vi.advanceTimersByTimeAsync(5000);
    expect(fetchClip).toHaveBeenCalledTimes(2);
    reader.toggle_voice();
    expect(reader.current).toMatchObject({ tocando: true, semVoz: false });
    expect(fetchClip).toHaveBeenCalledTimes(3);
  });

  it('does not retry a clip once another block plays', async () => {
    vi.useFakeTimers();
    const { reader, fetchClip } = setup((file) => (file.includes('c.1') ? Promise.reject(new Error('no')) : Promise.resolve({ base64: 'SUQz' })));
    reader.play_chapter(chapter, 'b28', 'c.1');
    await vi.advanceTimersByTimeAsync(10);
    reader.next_clip();
    await vi.advanceTimersByTimeAsync(3000);
    expect(fetchClip.mock.calls.filter(([args]) => args.file.includes('c.1'))).toHaveLength(1);
    expect(reader.current).toMatchObject({ bloco: 'c.2', tocando: true, semVoz: false });
  });

  it('a newer play cancels an older one whose clip arrives later', async () => {
    const pending = new Map<string, (answer: ClipAnswer) => void>();
    const { audio, reader } = setup((file) => new Promise((resolve) => pending.set(file, resolve)));
    reader.play_chapter(chapter, 'b28', 'c.1');
    reader.play_chapter(chapter, 'b28', 'c.5');
    pending.get('eve/b28/c.5.mp3')!({ base64: 'SUQz' });
    await settle();
    const played = audio.source;
    pending.get('eve/b28/c.1.mp3')!({ base64: 'SUQz' });
    await settle();
    expect(audio.source).toBe(played);
    expect(reader.current).toMatchObject({ bloco: 'c.5', tocando: true });
  });

  it('pauses and resumes the loaded clip; an audio element that refuses marks it not playing', async () => {
    const { audio, reader, fetchClip } = setup();
    reader.play_chapter(chapter, 'b28', 'c.1');
    await settle();
    reader.toggle_voice();
    expect(reader.current.tocando).toBe(false);
    expect(audio.playing).toBe(false);
    reader.toggle_voice();
    await settle();
    expect(audio.playing).toBe(true);
    expect(fetchClip).toHaveBeenCalledTimes(2);
    audio.refuse = true;
    reader.next_clip();
    await settle();
    expect(reader.current).toMatchObject({ bloco: 'c.2', tocando: false });
  });

  it('a fragment gives the chapter it interrupted back, not playing', async () => {
    const { audio, reader } = setup();
    reader.play_chapter(chapter, 'b28', 'c.5');
    await settle();
    const figure: VoiceRecord = { ficheiro: 'como:c.6.como', blocos: [block('c.6.como')], vozes: { eve: { 'c.6.como': clip('c.6.como') } } };
    reader.play_fragment(figure, 'b28', ['c.6.como']);
    expect(reader.current).toMatchObject({ ficheiro: 'como:c.6.como', bloco: 'c.6.como', tocando: true });
    await settle();
    audio.end();
    expect(reader.current).toMatchObject({ ficheiro: '08', bloco: 'c.5', tocando: false });
  });
});

describe('the clip cache', () => {
  it('keeps at most 64 clips, revoking the ones it drops, and forgets a failed fetch', async () => {
    const revoke = vi.fn();
    let failing = true;
    let made = 0;
    const cache = new ClipCache({
      fetchClip: () => () => (failing ? Promise.reject(new Error('no')) : Promise.resolve({ base64: 'SUQz', type: 'audio/ogg' })),
      addressOf: (blob) => `blob:${made++}:${blob.type}`,
      revoke,
    });
    await expect(cache.get(clip('x.0'))).rejects.toThrow();
    await settle();
    expect(cache.size).toBe(0);
    failing = false;
    expect(await cache.get(clip('x.0'))).toBe('blob:0:audio/ogg');
    for (let n = 1; n <= CLIP_CACHE_LIMIT; n += 1) await cache.get(clip(`x.${n}`));
    await settle();
    expect(cache.size).toBe(CLIP_CACHE_LIMIT);
    expect(revoke.mock.calls).toEqual([['blob:0:audio/ogg']]);
    expect(await cache.get(clip('x.1'))).toBe('blob:1:audio/ogg');
  });
});
