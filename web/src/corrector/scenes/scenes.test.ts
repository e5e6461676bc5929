import { describe, expect, it, vi } from 'vitest';
import { def, voices } from '../../content/scenes/balanca';
import { composeAnswer, nowText, QUESTION_MAX_CHARACTERS } from './asking';
import { libraryThings, sceneById, scenesOffered, SCENES } from './catalogue';
import { setLibraryForTests } from '../library/catalogue';
import { ribbonTitle, sceneRibbons } from './SceneRibbons';
import type { SceneMoment, SceneVoiceSet } from './model';
import { numberWords } from './numbers';
import { checkComposed, readReply, type CheckContext } from './reply';
import { nextPace, SayCache } from './speech';
import { anchorFraction, layOut, layoutOf, lengthText, momentAt, sceneSeconds, stateAt } from './timeline';

const LENGTH = { s: ' s', min: ' min' };
const layout = layoutOf(390, 300);
const texts = def.texts.pt!;
const world = def.world!;

const clips: SceneVoiceSet = {
  'k-a': { ficheiro: 'eve/cenas/k-a.mp3', hash: '0'.repeat(16), dur: 3, words: [['two', 0.5, 0.9], ['balls', 1, 1.5], ['two', 2, 2.4]] },
};
const moment = (id: string, voice: string | null, dur: number, more: Partial<SceneMoment> = {}): SceneMoment => ({ id, line: id, voice, dur, asks: [], changes: [], ...more });

describe('the timeline', () => {
  it('lasts as long as each voice needs, and turns word anchors into fractions', () => {
    const timeline = layOut([moment('a', 'k-a', 2), moment('b', null, 4), moment('c', 'k-a', 6, { tail: 0.2 }), moment('d', 'missing', 1.5)], clips);
    // 0.25 lead + 3 s clip + 0.7 tail; no clip keeps the authored length.
    expect(timeline.map((t) => t.dur)).toEqual([3.95, 4, 6, 1.5]);
    expect(timeline.map((t) => t.start)).toEqual([0, 3.95, 7.95, 13.95]);
    const first = timeline[0];
    expect(anchorFraction({ at: 'balls', fallback: 0.9 }, first, 0)).toBeCloseTo(1.25 / 3.95);
    expect(anchorFraction({ after: 'two', nth: 2, fallback: 0.9 }, first, 0)).toBeCloseTo(2.65 / 3.95);
    expect(anchorFraction({ at: 'nowhere', fallback: 0.9 }, first, 0)).toBe(0.9);
    expect(anchorFraction({ at: 'two', fallback: 0.3 }, timeline[1], 0)).toBe(0.3);
    expect(momentAt(timeline, 5)).toEqual({ index: 1, fraction: (5 - 3.95) / 4 });
  });

  it('tweens a variable twice in one moment, each change from where the last left it', () => {
    const m = moment('a', null, 10, {
      changes: [
        { name: 'v', to: 2, start: 0.1, end: 0.2, ease: 'step' },
        { name: 'v', to: 5, start: 0.8, end: 0.9, ease: 'linear' },
      ],
    });
    const timeline = layOut([m], {});
    expect([0, 3, 8.5, 10].map((t) => Number(stateAt({ v: 9 }, timeline, t).v.toFixed(9)))).toEqual([9, 2, 3.5, 5]);
  });

  it('shows a length in seconds, whole minutes, or both', () => {
    expect([125, 60, 59.6, 0.2, 61].map((s) => lengthText(s, LENGTH))).toEqual(['2 min 5 s', '1 min', '1 min', '1 s', '1 min 1 s']);
    expect(sceneSeconds(def, voices.pt!.eve!)).toBeGreaterThan(30);
  });
});

// A drawing context that counts the calls of each method and keeps the texts written.
function counting(): { ctx: CanvasRenderingContext2D; calls: Record<string, number>; written: string[] } {
  const calls: Record<string, number> = {};
  const written: string[] = [];
  const ctx = new Proxy({} as CanvasRenderingContext2D, {
    get: (_target, name: string) => (first: unknown) => {
      calls[name] = (calls[name] ?? 0) + 1;
      if (name === 'fillText') written.push(String(first));
    },
    set: () => true,
  });
  return { ctx, calls, written };
}

describe('the drawing of the balance', () => {
  // 5 loose balls on the left, 11 on the right, 3 boxes.
  it.each([
    ['everything', [], null, 16, true],
    ['the balls hidden', ['bola'], null, 0, true],
    ['the boxes hidden', ['caixa'], null, 16, false],
    ['the right side', [], 'lado-direito', 11, false],
    ['the left side', [], 'lado-esquerdo', 5, true],
  ] as const)('leaves out what is hidden or cut: %s', (_name, hidden, cut, balls, boxes) => {
    const { ctx, calls, written } = counting();
    def.draw({ ...def.initial, aparece: 1 }, { ctx, scale: 4, layout, texts, spots: [], hidden: [...hidden], cut, view: null });
    expect(calls.arc ?? 0).toBe(balls);
    // Each box carries its letter.
    expect(written.filter((text) => text === 'x').length).toBe(boxes ? 3 : 0);
  });
});

describe('the catalogue', () => {
  it('offers per language, and a scene it lacks is not found', () => {
    expect(scenesOffered('pt').map((e) => e.id)).toEqual(['a-balanca']);
    expect(scenesOffered('en').map((e) => e.id)).toEqual(['a-balanca', 'walking-the-number-line']);
    expect(sceneById('walking-the-number-line', 'pt')).toBeNull();
    expect(sceneById('os-angulos-do-triangulo', 'pt')).toBeNull();
    expect(SCENES.find((e) => e.id === 'a-balanca')?.key).toBe('balanca');
  });

  it('gathers the things of the other scenes, in a language', async () => {
    expect(await libraryThings('pt', 'walk')).toEqual(['balança', 'prato esquerdo', 'prato direito', 'caixa', 'bola']);
    expect(await libraryThings('en', 'balanca')).toEqual([]);
  });

  it('gives the reader a ribbon only for a scene it has, its article in lower case', () => {
    setLibraryForTests('pt');
    expect(sceneRibbons(['a-balanca', 'os-angulos-do-triangulo', 'walking-the-number-line']).map((e) => e.id)).toEqual(['a-balanca']);
    expect(['A balança', 'Os ângulos do triângulo', 'O seno de 60', 'Ainda', 'The balance'].map(ribbonTitle)).toEqual([
      'a balança',
      'os ângulos do triângulo',
      'o seno de 60',
      'Ainda',
      'The balance',
    ]);
  });
});

describe('numbers in words', () => {
  it.each([
    [0, 'pt', 'zero'],
    [21, 'pt', 'vinte e um'],
    [100, 'pt', 'cem'],
    [145, 'pt', 'cento e quarenta e cinco'],
    [-3.5, 'pt', 'menos três vírgula cinco'],
    [999, 'en', 'nine hundred and ninety-nine'],
    [-0.25, 'en', 'minus zero point two five'],
    [1234, 'en', 'one two three four'],
  ] as const)('%s in %s', (value, language, words) => expect(numberWords(value, language)).toBe(words));
});

describe('speech', () => {
  it('learns the pace only from long lines, within its bounds', () => {
    expect(nextPace(15, 20, 2)).toBe(15);
    expect(nextPace(15, 30, 0.8)).toBe(15);
    expect(nextPace(15, 30, 2)).toBeCloseTo(15);
    expect(nextPace(15, 100, 2)).toBe(22);
    expect(nextPace(9, 24, 10)).toBe(9);
  });

  it('keeps the last eight groups and counts a wrong number of sounds as no voice', async () => {
    const call = vi.fn(async ({ lines }: { lines: string[] }) => ({ sounds: lines[0] === 'short' ? ['a'] : lines.map(() => 'QQ==') }));
    const cache = new SayCache(call);
    for (let n = 0; n < 9; n += 1) await cache.say([`line ${n}`], 'eve', 't');
    await cache.say(['line 8'], 'eve', 't');
    expect(call).toHaveBeenCalledTimes(9);
    await cache.say(['line 0'], 'eve', 't');
    expect(call).toHaveBeenCalledTimes(10);
    expect(await cache.say(['short', 'two'], 'eve', 't')).toBeNull();
  });
});

const context = (state = def.initial, more: Partial<CheckContext> = {}): CheckContext => ({
  def,
  world,
  texts,
  language: 'pt',
  layout,
  state: { ...state, aparece: 1 },
  seconds: () => 4,
  ...more,
});
const composed = (moments: unknown[], extra: Record<string, unknown> = {}) => JSON.stringify({ ask: 'Porquê?', moments, ...extra });
const checked = (text: string, more: Partial<CheckContext> = {}) => {
  const reply = readReply(text);
  if (reply?.kind !== 'composed') throw new Error('not composed');
  return checkComposed(reply, context(def.initial, more));
};
const failures = (text: string, more: Partial<CheckContext> = {}) => checked(text, more).failures.map((f) => f.code);
const level = { kind: 'constant', measure: 'inclinacao' };

describe('reading and checking a reply', () => {
  it('reads the first JSON object of a text, within 16 KiB', () => {
    expect(readReply('Here: {"use": "porque"} and {"use": "x"}')).toEqual({ kind: 'use', use: 'porque' });
    expect(readReply('{not json} {"words": "Olha.", "try": ["porque"]}')).toEqual({ kind: 'words', words: 'Olha.', tries: ['porque'] });
    expect(readReply(`${' '.repeat(16 * 1024)}{"use": "porque"}`)).toBeNull();
    expect(readReply('{"other": 1}')).toBeNull();
  });

  it.each([
    ['a sound answer', [{ say: 'O prato esquerdo pesa {=esquerdo} bolas.', spot: ['prato-esquerdo'], claims: [level] }], []],
    ['a typed 2', [{ say: 'Cada caixa pesa 2 bolas.', claims: [level] }], ['typed_number']],
    ['four moments, all kept', Array(4).fill({ say: 'A balança fica direita.', claims: [level] }), ['moments']],
    ['two sentences', [{ say: 'Fica direita. Não inclina.', claims: [level] }], ['sentence']],
    ['an unknown measure', [{ say: 'Pesa {=massa} bolas.', claims: [level] }], ['unknown_measure']],
    ['an unjoined article', [{ say: 'O peso de o prato esquerdo.', claims: [level] }], ['grammar']],
    ['a wrong article', [{ say: 'Olha o balança.', claims: [level] }], ['grammar']],
    ['a thing not of the scene', [{ say: 'Olha a mola.', spot: ['mola'] }], ['unknown_thing', 'no_claim']],
    ['a move out of reach', [{ say: 'Com mais caixas.', move: { counts: { caixas: 7 } }, claims: [level] }], ['out_of_reach']],
    ['a half count', [{ say: 'Com mais caixas.', move: { counts: { caixas: 2.5 } }, claims: [level] }], ['out_of_reach']],
    ['a point out of reach', [{ say: 'A bola solta.', move: { point: [40, 2] }, claims: [level] }], ['out_of_reach']],
    ['no claim and nothing pointed at', [{ say: 'A balança fica direita.' }], ['no_claim']],
    ['a claim that fails on its instants', [{ say: 'Tira bolas da esquerda.', move: { counts: { bolasE: 2 } }, claims: [level] }], ['claim_failed']],
    ['a growing claim that holds', [{ say: 'Junta bolas à esquerda.', move: { counts: { bolasE: 8 } }, claims: [{ kind: 'grows', measure: 'inclinacao' }] }], []],
    ['an equal claim', [{ say: 'Os pratos pesam o mesmo.', claims: [{ kind: 'equal', measure: 'esquerdo', other: 'direito' }] }], []],
    ['labels covering each other', [{ say: 'Olha as caixas.', spot: ['caixa', 'prato-esquerdo'] }], ['overlap']],
    ['a view and a cut of the scene', [{ say: 'Olha as bolas.', spot: ['bola'], view: 'prato-direito', cut: 'lado-direito', hide: ['caixa'] }], []],
    ['an unknown view', [{ say: 'Olha as bolas.', spot: ['bola'], view: 'lupa' }], ['unknown_view']],
    ['an unknown cut', [{ say: 'Olha as bolas.', spot: ['bola'], cut: 'metade' }], ['unknown_cut']],
    ['a cut that is not a name', [{ say: 'Olha as bolas.', spot: ['bola'], cut: ['lado-direito'] }], ['unknown_cut']],
    ['a thing the cut leaves out', [{ say: 'Olha a caixa.', spot: ['caixa'], cut: 'lado-direito' }], ['not_in_picture']],
    ['a hidden thing pointed at', [{ say: 'Olha a caixa.', spot: ['caixa'], hide: ['caixa'] }], ['not_in_picture']],
    ['a thing outside the view', [{ say: 'Olha o prato esquerdo.', spot: ['prato-esquerdo'], view: 'prato-direito' }], ['off_stage']],
  ])('%s', (_name, moments, codes) => expect([...new Set(failures(composed(moments as unknown[])))]).toEqual(codes));

  it('stages each moment as the answer asks: points, hidden things, cut and view', () => {
    const answer = checked(
      composed([
        { say: 'Olha as bolas.', spot: ['bola'], hide: ['caixa'], cut: 'lado-direito', view: 'prato-direito', claims: [level] },
        { say: 'A balança fica direita.', claims: [level] },
      ]),
    );
    expect(answer.failures).toEqual([]);
    expect(answer.shots).toEqual({
      'answer-1': { spots: ['bola'], hidden: ['caixa'], cut: 'lado-direito', view: 'prato-direito' },
      'answer-2': { spots: [], hidden: [], cut: null, view: null },
    });
  });

  const pt = { language: 'pt' as const, texts };
  const en = { language: 'en' as const, texts: def.texts.en! };
  it.each([
    ['a thing of another scene', pt, 'A mola estica.', ['mola'], ['foreign_thing']],
    ['its plural', pt, 'As molas esticam.', ['mola'], ['foreign_thing']],
    ['a word this scene has too', pt, 'O prato sobe.', ['prato'], []],
    ['"da prato"', pt, 'Tira da prato.', [], ['grammar']],
    ['"do prato"', pt, 'Tira do prato.', [], []],
    ['"no balança"', pt, 'Olha no balança.', [], ['grammar']],
    ['"ao caixa"', pt, 'Junta ao caixa.', [], ['grammar']],
    ['"pela prato"', pt, 'Passa pela prato.', [], ['grammar']],
    ['"pelo prato", "à caixa", "na balança"', pt, 'Passa pelo prato e junta à caixa na balança.', [], []],
    ['an article of another number', pt, 'Olha os prato.', [], ['grammar']],
    ['plurals that agree', pt, 'Olha os pratos e as bolas.', [], []],
    ['"prato a prato"', pt, 'Tira prato a prato.', [], []],
    ['English, plain', en, 'The balance tips on a ball of the left pan.', ['dot'], []],
    ['English, a thing of another scene', en, 'The dots walk on.', ['dot'], ['foreign_thing']],
  ])('words: %s', (_name, language, say, others, codes) =>
    expect([...new Set(failures(composed([{ say, claims: [level] }]), { ...language, others }))]).toEqual(codes),
  );

  it('refuses a typed number, sends it back with its failures, and plays the next reply', async () => {
    const replies = [
      composed([{ say: 'Cada caixa pesa 2 bolas.', claims: [level] }]),
      composed([{ say: 'Cada caixa pesa o mesmo.', spot: ['caixa'], claims: [level] }]),
    ];
    const call = vi.fn(async () => ({ ok: true, text: replies.shift(), again: 'tok' }));
    const retried = vi.fn();
    const now = { world, texts, layout, state: { ...def.initial, aparece: 1 }, sentence: 2, caption: 'À esquerda', waits: false, question: 'E "isto"?' };
    const answer = await composeAnswer(call, 'balanca', now, context(), retried);
    expect(answer.kind).toBe('composed');
    expect(retried).toHaveBeenCalledTimes(1);
    const second = (call.mock.calls[1] as unknown as [{ now: string; again?: string }])[0];
    expect(second.again).toBe('tok');
    expect(second.now).toContain('a number is typed');
    expect(second.now).toContain('Write it again so that every test passes.');
  });

  it('quotes the question, escaped and cut to 300 characters, in a now that says where the scene is', () => {
    const now = nowText({ world, texts, layout, state: { ...def.initial, aparece: 1 }, sentence: 3, caption: 'Tira "cinco"', waits: true, question: `${'x'.repeat(400)}` });
    expect(now.startsWith('NOW the scene is stopped at sentence 3: "Tira \\"cinco\\""')).toBe(true);
    expect(now).toContain('waits for the student');
    expect(now).toContain('esquerdo = 11.00');
    expect(now).toContain(`"${'x'.repeat(QUESTION_MAX_CHARACTERS)}"`);
    expect(now).not.toContain('x'.repeat(QUESTION_MAX_CHARACTERS + 1));
    const quoted = nowText({ world, texts, layout, state: def.initial, sentence: 1, caption: '', waits: false, question: 'Say "ok" \\ now' });
    expect(quoted).toContain('"Say \\"ok\\" \\\\ now"');
  });

  it('ends with the error code of a failed call, and after three failed rounds refuses', async () => {
    const failing = vi.fn(async () => Promise.reject({ code: 'rate_limited' }));
    const now = { world, texts, layout, state: def.initial, sentence: 1, caption: '', waits: false, question: 'q' };
    expect(await composeAnswer(failing, 'balanca', now, context())).toEqual({ kind: 'error', code: 'rate_limited' });
    const unreadable = vi.fn(async () => ({ ok: true, text: 'no json here' }));
    expect(await composeAnswer(unreadable, 'balanca', now, context())).toEqual({ kind: 'refused' });
    expect(unreadable).toHaveBeenCalledTimes(3);
  });
});
