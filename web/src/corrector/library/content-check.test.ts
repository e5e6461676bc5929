import { describe, expect, it } from 'vitest';
import { topicsOfEdition } from '../learn/editions';
import { checkLibraryContent, clipHash, marginTargets, mp3PlayableMs, svgFaults, type MarginTargets } from './content-check';

// The first frames of a LAME file as the encoder writes them: an MPEG-2
// Layer III frame (22,050 Hz, mono) holding the Info frame and LAME tag.
function mp3(frames: number, delay: number, padding: number): Uint8Array {
  const bytes = new Uint8Array(400);
  bytes.set([0xff, 0xf3, 0x80, 0xc4]);
  const tag = 4 + 9;
  bytes.set([...'Info'].map((c) => c.charCodeAt(0)), tag);
  bytes.set([0, 0, 0, 0x0f], tag + 4);
  bytes.set([frames >>> 24, (frames >>> 16) & 255, (frames >>> 8) & 255, frames & 255], tag + 8);
  const lame = tag + 8 + 4 + 4 + 100 + 4;
  bytes.set([...'LAME3.100'].map((c) => c.charCodeAt(0)), lame);
  bytes.set([delay >> 4, ((delay & 15) << 4) | (padding >> 8), padding & 255], lame + 21);
  return bytes;
}

// 65 frames of 576 samples less 576 + 592: 36,272 samples at 22,050 Hz.
const CLIP = mp3(65, 576, 592);
const CLIP_MS = 1645;

async function sound() {
  const chapter = {
    livro: 'b1', ficheiro: '01', id: 'i', titulo: 'T',
    blocos: [
      { id: 'i.1', tipo: 'example', texto: 'Ex.' },
      { id: 'i.2', tipo: 'formula', texto: 'x = 1' },
      { id: 'i.3', tipo: 'figure', texto: 'Figura 1: a.', figura: { paineis: [], svg: '<svg><use href="#a"/><path fill="url(#g)"/></svg>' } },
    ],
    margem: { 'i.1': { tenta: { de: 'i.2', ate: 'i.3' } } },
    exemplos: [], referencias: [],
  };
  const voice = {
    partes: { 'i.1': [[0, 2], [2, 3]] },
    vozes: {
      eve: { 'i.1': { ficheiro: 'eve/b1/i.1.mp3', ms: CLIP_MS, hash: await clipHash(CLIP), marcas: [[0, 0], [900, 1]] } },
      // Named but not recorded: the reader says the voice did not arrive.
      rex: { 'i.1': { ficheiro: 'rex/b1/i.1.mp3', ms: 1000, hash: '0123456789abcdef', marcas: [[0, 0]] } },
    },
  };
  return { chapter, voice, clips: { 'eve/b1/i.1.mp3': CLIP } as Record<string, Uint8Array> };
}

type Fixture = Awaited<ReturnType<typeof sound>>;
const check = ({ chapter, voice, clips }: Fixture) =>
  checkLibraryContent({ texts: { 'pt/b1/01.json': JSON.stringify(chapter), 'pt/b1/01.voz.json': JSON.stringify(voice) }, clips });

describe('the library content check', () => {
  it('reads the playable length from the LAME header', () => {
    expect(mp3PlayableMs(CLIP)).toBe(CLIP_MS);
    const tagged = new Uint8Array(20 + CLIP.length);
    tagged.set([0x49, 0x44, 0x33, 4, 0, 0, 0, 0, 0, 10]);
    tagged.set(CLIP, 20);
    expect(mp3PlayableMs(tagged)).toBe(CLIP_MS);
    expect(mp3PlayableMs(new Uint8Array([0xff, 0xf3, 0x80, 0xc4, ...new Array(40).fill(0)]))).toBeNull();
  });

  it('finds nothing wrong in sound content, a clip absent from the media folder included', async () => {
    expect(await check(await sound())).toEqual([]);
  });

  it.each<[string, (f: Fixture) => void, string]>([
    ['a duplicate block id', (f) => f.chapter.blocos.push({ id: 'i.2', tipo: 'para', texto: 'again' } as never), 'pt/b1/01.json: block "i.2" appears twice'],
    ['a tenta out of order', (f) => (f.chapter.margem['i.1'].tenta = { de: 'i.3', ate: 'i.2' }), 'pt/b1/01.json: block "i.1": tenta runs from "i.3" back to "i.2"'],
    ['a tenta naming an unknown block', (f) => (f.chapter.margem['i.1'].tenta.ate = 'i.9'), 'pt/b1/01.json: block "i.1": tenta names "i.9", which is not in the chapter'],
    ['a clip whose hash is off', (f) => (f.voice.vozes.eve['i.1'].hash = 'ffffffffffffffff'), 'pt/b1/01.voz.json: block "i.1" (eve): the hash is ffffffffffffffff'],
    ['a clip whose ms is off', (f) => (f.voice.vozes.eve['i.1'].ms = 1700), 'pt/b1/01.voz.json: block "i.1" (eve): ms is 1700, the file plays 1645'],
    ['a mark past the clip', (f) => f.voice.vozes.rex['i.1'].marcas.push([1200, 1]), `pt/b1/01.voz.json: block "i.1" (rex): a mark at 1200 ms lies past the clip's 1000 ms`],
    ['a clip for a block not in the chapter', (f) => ((f.voice.vozes as Record<string, unknown>).rex = { 'i.7': { ...f.voice.vozes.rex['i.1'], ficheiro: 'rex/b1/i.7.mp3' } }), 'pt/b1/01.voz.json: block "i.7" (rex): not in the chapter'],
    ['a sentence span past its text', (f) => (f.voice.partes['i.1'] = [[0, 2], [2, 9]]), 'pt/b1/01.voz.json: block "i.1": a sentence span lies outside its text of 3 characters'],
    ['a figure svg with a script', (f) => (f.chapter.blocos[2].figura!.svg = '<svg><script>go()</script></svg>'), 'pt/b1/01.json: block "i.3": the figure\'s svg has a script'],
  ])('fails on %s, naming file and block', async (_name, breakIt, fault) => {
    const fixture = await sound();
    breakIt(fixture);
    const faults = await check(fixture);
    expect(faults.some((text) => text.startsWith(fault))).toBe(true);
  });

  describe('margin links', () => {
    const targets: MarginTargets = {
      ideas: new Set(['same-to-both-sides']),
      lessons: new Set(['algebra/by-problems/01-scale']),
      topics: new Map([['equations', new Set(['move-across'])]]),
      entries: new Set(['balance']),
    };
    const withMargin = (entry: Record<string, unknown>) =>
      checkLibraryContent({
        texts: {
          'pt/b1/01.json': JSON.stringify({ blocos: [{ id: 'i.1', tipo: 'para', texto: 'A balance.' }], margem: { 'i.1': entry } }),
          // The other edition has no targets handed in: its margins are not read.
          'en/b1/01.json': JSON.stringify({ blocos: [{ id: 'i.1', tipo: 'para', texto: 'A.' }], margem: { 'i.1': { ideias: ['nowhere'] } } }),
        },
        clips: {},
        targets: { pt: targets },
      });

    it('finds nothing wrong when every link leads somewhere', async () => {
      const entry = {
        ideias: ['same-to-both-sides'],
        aprender: ['algebra/by-problems/01-scale', 'equations', 'equations/move-across'],
        verbetes: [{ palavras: 'balance', id: 'balance' }],
      };
      expect(await withMargin(entry)).toEqual([]);
    });

    it.each<[string, Record<string, unknown>, string]>([
      ['an idea not on the map', { ideias: ['elsewhere'] }, 'idea "elsewhere" is not on the map'],
      ['a lesson key no path holds', { aprender: ['algebra/by-problems/09-none'] }, 'lesson "algebra/by-problems/09-none" is neither a path lesson nor a topic'],
      ['an unknown topic', { aprender: ['fractions'] }, 'lesson "fractions" is neither a path lesson nor a topic'],
      ['a topic without that rule', { aprender: ['equations/divide'] }, 'topic "equations" has no rule "divide"'],
      ['an unknown entry', { verbetes: [{ palavras: 'balance', id: 'scales' }] }, 'entry "scales" does not exist'],
      ['an entry word without its words', { verbetes: [{ id: 'balance' }] }, 'an entry word is {palavras, id}'],
    ])('fails on %s, naming file and block', async (_name, entry, fault) => {
      expect(await withMargin(entry)).toEqual([`pt/b1/01.json: block "i.1": ${fault}`]);
    });
  });

  it.each([
    ['<svg><foreignObject/></svg>', ['a foreignObject']],
    ['<svg><rect onclick="x()"/></svg>', ['an event attribute']],
    ['<svg><image href="https://x.org/a.png"/></svg>', ['an outside reference']],
    ['<svg><path style="fill:url(other.svg#g)"/></svg>', ['an outside reference']],
    ['<svg><use xlink:href="#a"/></svg>', []],
  ])('reads %s', (svg, faults) => {
    expect(svgFaults(svg)).toEqual(faults);
  });

  it('passes the library shipped with the window', async () => {
    const raw = (files: Record<string, unknown>, folder: string) =>
      Object.fromEntries(Object.entries(files as Record<string, string>).map(([path, text]) => [path.replace(folder, ''), text]));
    const texts = raw(import.meta.glob('../../content/library/**/*.json', { query: '?raw', import: 'default', eager: true }), '../../content/library/');
    const map = raw(import.meta.glob('../../content/map/**/*.json', { query: '?raw', import: 'default', eager: true }), '../../content/map/');
    const lessons = raw(import.meta.glob('../../content/lessons/**/*.json', { query: '?raw', import: 'default', eager: true }), '../../content/lessons/');
    expect(Object.keys(texts)).toContain('pt/b28/08.json');
    const targets = marginTargets(map, lessons, { pt: topicsOfEdition('pt'), en: topicsOfEdition('en') });
    expect(targets.pt.ideas.has('fazer-o-mesmo-aos-dois-lados') && targets.pt.entries.has('balanca-de-pratos')).toBe(true);
    expect(await checkLibraryContent({ texts, clips: {}, targets })).toEqual([]);
  });
});
