// The sample voice generator's readers: the sentences it records and the
// playable length it stores, which the content check holds clips to.
import { describe, expect, it } from 'vitest';
import { lame_header } from '../../../../../scripts/lame_header.mjs';
import { plain_text, sentence_spans, spoken_sentence } from '../../../../../scripts/voice_text.mjs';

describe('the sentences of a block', () => {
  it.each([
    ['Uma frase. Outra frase!', ['Uma frase.', 'Outra frase!']],
    ['Com $x = 2. Y$ dentro. Fim.', ['Com $x = 2. Y$ dentro.', 'Fim.']],
    ['Uma **regra. Forte** aqui. Depois.', ['Uma **regra. Forte** aqui.', 'Depois.']],
    ['Diz *assim.* E segue.', ['Diz *assim.*', 'E segue.']],
    ['Vale 2.5 euros. e minúscula. Sim.', ['Vale 2.5 euros. e minúscula.', 'Sim.']],
    ['Custa \\$5. Um $ aberto. Até', ['Custa \\$5.', 'Um $ aberto. Até']],
    ['  Espaços à volta.  ', ['Espaços à volta.']],
    ['', []],
  ])('%j', (text, sentences) => {
    expect(sentence_spans(text).map(([start, end]) => text.slice(start, end))).toEqual(sentences);
  });

  it('speaks the plain form, formulas in words', () => {
    expect(plain_text('Um **negrito**, \\*estrela\\* e $x^2$  aqui ')).toBe('Um negrito, *estrela* e x^2 aqui');
    const text = 'Então $\\frac{a}{b} \\cdot x^2$. Outra.';
    expect(spoken_sentence(text, sentence_spans(text)[0])).toBe('Então a sobre b vezes x ao quadrado.');
  });
});

// The first frame of a clip: a layer III header, empty side information, the
// Xing or Info tag with the given fields, and the LAME extension.
function firstFrame(header: number[], sideInfo: number, name: string, flags: number, frames: number, delay: number, padding: number): Uint8Array {
  const bytes: number[] = [...header, ...new Array(sideInfo).fill(0), ...[...name].map((c) => c.charCodeAt(0))];
  const word = (n: number) => [n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
  bytes.push(...word(flags), ...word(frames));
  if (flags & 2) bytes.push(...word(12_345));
  if (flags & 4) bytes.push(...new Array(100).fill(7));
  if (flags & 8) bytes.push(...word(57));
  bytes.push(...[...'LAME3.100'].map((c) => c.charCodeAt(0)), 0, 0, ...new Array(8).fill(0), 0, 0);
  bytes.push(delay >> 4, ((delay & 15) << 4) | (padding >> 8), padding & 255, ...new Array(40).fill(0));
  return Uint8Array.from(bytes);
}

describe('the playable length of a clip', () => {
  it.each([
    // MPEG 2, 22,050 Hz mono (the generator's clips): 576 samples a frame.
    ['MPEG 2 mono, every field', [0xff, 0xf3, 0x70, 0xc4], 9, 'Info', 15, 60, 576, 909, { sampleRate: 22_050, samplesPerFrame: 576, ms: 1500 }],
    // MPEG 1, 44,100 Hz stereo: 1,152 samples a frame.
    ['MPEG 1 stereo, frames only', [0xff, 0xfb, 0x90, 0x44], 32, 'Xing', 1, 100, 576, 1000, { sampleRate: 44_100, samplesPerFrame: 1152, ms: 2577 }],
  ])('%s', (_, header, sideInfo, name, flags, frames, delay, padding, expected) => {
    expect(lame_header(firstFrame(header, sideInfo, name, flags, frames, delay, padding))).toMatchObject({ frames, delay, padding, ...expected });
  });

  it('skips an ID3 tag, and finds nothing without the LAME extension or a layer III frame', () => {
    const frame = firstFrame([0xff, 0xf3, 0x70, 0xc4], 9, 'Info', 15, 60, 576, 909);
    const tagged = Uint8Array.from([...'ID3'].map((c) => c.charCodeAt(0)).concat([4, 0, 0, 0, 0, 0, 3], new Array(3).fill(0), [...frame]));
    expect(lame_header(tagged)?.ms).toBe(1500);
    const withoutLame = frame.slice();
    withoutLame.set([0x58, 0x58, 0x58, 0x58], 4 + 9 + 4 + 4 + 4 + 4 + 100 + 4);
    expect(lame_header(withoutLame)).toBeNull();
    const layerTwo = frame.slice();
    layerTwo[1] = 0xf5;
    expect(lame_header(layerTwo)).toBeNull();
  });
});
