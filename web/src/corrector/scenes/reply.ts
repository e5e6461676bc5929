// A reply of the answering service is outside input: it is read as the first
// JSON object of its text, and a composed answer plays only once every check
// against the scene's own things, counts and measures has passed.
import type { Rect, SceneDef, SceneLanguage, SceneLayout, SceneMoment, SceneShot, SceneState, SceneTexts, SceneWorld, Tween } from './model';
import { momentState } from './timeline';
import { foreignThings, grammarFailures } from './wording';

// Only this much of a reply is looked at.
export const REPLY_READ_LIMIT = 16 * 1024;
export const WORDS_MAX_CHARACTERS = 220;
export const WORDS_MAX_SENTENCES = 2;
export const TRIES_MAX = 3;
export const ASK_MAX_CHARACTERS = 120;
export const MOMENTS_KEPT = 4;
export const MOMENTS_ALLOWED: [number, number] = [1, 3];
export const SAY_MAX_CHARACTERS = 80;
export const CLAIM_INSTANTS = 25;
export const CLAIM_TOLERANCE = 1e-6;
// Grows and shrinks must change by more than this.
export const CLAIM_CHANGE = 0.001;
export const OVERLAP_ALLOWED = 0.3;

export type ClaimKind = 'constant' | 'grows' | 'shrinks' | 'equal' | 'same_sign' | 'is' | 'sign';
export const CLAIM_KINDS: readonly ClaimKind[] = ['constant', 'grows', 'shrinks', 'equal', 'same_sign', 'is', 'sign'];

export interface Claim {
  kind: ClaimKind;
  measure?: string;
  other?: string;
  value?: number;
}

export interface Move {
  counts?: Record<string, number>;
  point?: [number, number];
}

export interface ComposedMoment {
  say: string;
  spot: string[];
  show: string[];
  hide: string[];
  move: Move | null;
  // A cut and a view of the scene's world, by name.
  cut: string | null;
  view: string | null;
  claims: Claim[];
}

export type Reply =
  | { kind: 'use'; use: string }
  | { kind: 'words'; words: string; tries: string[] }
  | { kind: 'composed'; ask: string; from: Move | null; moments: ComposedMoment[] };

export interface Failure {
  code: string;
  text: string;
}

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const texts = (value: unknown): string[] => (Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : []);

// The end of the JSON object that opens at `start`, strings respected.
function objectEnd(text: string, start: number): number {
  let depth = 0;
  let inString = false;
  for (let at = start; at < text.length; at += 1) {
    const c = text[at];
    if (inString) {
      if (c === '\\') at += 1;
      else if (c === '"') inString = false;
    } else if (c === '"') inString = true;
    else if (c === '{') depth += 1;
    else if (c === '}') {
      depth -= 1;
      if (depth === 0) return at + 1;
    }
  }
  return -1;
}

// The first parsable JSON object within the read limit, or null.
export function firstObject(text: string): Record<string, unknown> | null {
  const read = text.slice(0, REPLY_READ_LIMIT);
  for (let start = read.indexOf('{'); start >= 0; start = read.indexOf('{', start + 1)) {
    const end = objectEnd(read, start);
    if (end < 0) continue;
    try {
      const value: unknown = JSON.parse(read.slice(start, end));
      if (isObject(value)) return value;
    } catch {
      // Not this one: the next brace may open one.
    }
  }
  return null;
}

function moveOf(value: unknown): Move | null {
  if (!isObject(value)) return null;
  const move: Move = {};
  if (isObject(value.counts)) {
    move.counts = {};
    for (const [name, count] of Object.entries(value.counts)) if (typeof count === 'number') move.counts[name] = count;
  }
  if (Array.isArray(value.point) && value.point.length === 2 && value.point.every((n) => typeof n === 'number')) {
    move.point = [value.point[0] as number, value.point[1] as number];
  }
  return move;
}

// A name, or none; anything else is kept as its JSON text, so that the check
// refuses it rather than the answer playing without it.
const nameOf = (value: unknown): string | null => (value === undefined || value === null ? null : typeof value === 'string' ? value : JSON.stringify(value));

function claimOf(value: unknown): Claim | null {
  if (!isObject(value) || !CLAIM_KINDS.includes(value.kind as ClaimKind)) return null;
  return {
    kind: value.kind as ClaimKind,
    measure: typeof value.measure === 'string' ? value.measure : undefined,
    other: typeof value.other === 'string' ? value.other : undefined,
    value: typeof value.value === 'number' ? value.value : undefined,
  };
}

// A reply text read into one of the three kinds, or null when it holds none.
export function readReply(text: string): Reply | null {
  const object = firstObject(text);
  if (object === null) return null;
  if (typeof object.use === 'string') return { kind: 'use', use: object.use };
  if (typeof object.words === 'string') return { kind: 'words', words: object.words, tries: texts(object.try) };
  if (typeof object.ask === 'string' && Array.isArray(object.moments)) {
    const moments = object.moments.slice(0, MOMENTS_KEPT).map((moment): ComposedMoment => {
      const m = isObject(moment) ? moment : {};
      return {
        say: typeof m.say === 'string' ? m.say : '',
        spot: texts(m.spot),
        show: texts(m.show),
        hide: texts(m.hide),
        move: moveOf(m.move),
        cut: nameOf(m.cut),
        view: nameOf(m.view),
        claims: Array.isArray(m.claims) ? m.claims.map(claimOf).filter((claim): claim is Claim => claim !== null) : [],
      };
    });
    return { kind: 'composed', ask: object.ask, from: moveOf(object.from), moments };
  }
  return null;
}

const SENTENCE_END = /[.!?…](?=\s+\S)/u;
const MEASURE_MARK = /\{=([^{}]*)\}/g;

export const isAnswerId = (id: string, world: Pick<SceneWorld, 'answers' | 'things'>) =>
  Object.hasOwn(world.answers, id) || (id.startsWith('que-') && Object.hasOwn(world.things, id.slice(4)));

export function checkWords(reply: Extract<Reply, { kind: 'words' }>, world: SceneWorld): Failure[] {
  const failures: Failure[] = [];
  const sentences = reply.words.trim().split(/(?<=[.!?…])\s+/u).filter((s) => s !== '');
  if (sentences.length < 1 || sentences.length > WORDS_MAX_SENTENCES) failures.push({ code: 'sentences', text: 'the words must be one or two sentences' });
  if (reply.words.length > WORDS_MAX_CHARACTERS) failures.push({ code: 'length', text: `the words are longer than ${WORDS_MAX_CHARACTERS} characters` });
  if (/[\d=×÷]/u.test(reply.words)) failures.push({ code: 'typed_number', text: 'the words hold a digit or "=", "×" or "÷"' });
  if (reply.tries.length > TRIES_MAX) failures.push({ code: 'tries', text: `at most ${TRIES_MAX} tries` });
  for (const id of reply.tries) if (!isAnswerId(id, world)) failures.push({ code: 'unknown_answer', text: `"${id}" is not one of the scene's answers` });
  return failures;
}

const near = (a: number, b: number) => Math.abs(a - b) <= CLAIM_TOLERANCE * Math.max(1, Math.abs(a), Math.abs(b));

function claimHolds(claim: Claim, series: (name: string) => (number | null)[]): boolean {
  const a = series(claim.measure ?? '');
  if (a.some((value) => value === null)) return false;
  const values = a as number[];
  const first = values[0];
  const last = values[values.length - 1];
  switch (claim.kind) {
    case 'constant':
      return values.every((value) => near(value, first));
    case 'grows':
      return last - first > CLAIM_CHANGE && values.every((value, n) => n === 0 || value >= values[n - 1] - CLAIM_TOLERANCE * Math.max(1, Math.abs(value)));
    case 'shrinks':
      return first - last > CLAIM_CHANGE && values.every((value, n) => n === 0 || value <= values[n - 1] + CLAIM_TOLERANCE * Math.max(1, Math.abs(value)));
    case 'is':
      return claim.value !== undefined && values.every((value) => near(value, claim.value!));
    case 'sign':
      return claim.value !== undefined && values.every((value) => Math.sign(near(value, 0) ? 0 : value) === Math.sign(claim.value!));
    case 'equal':
    case 'same_sign': {
      const b = series(claim.other ?? '');
      if (b.some((value) => value === null)) return false;
      return values.every((value, n) =>
        claim.kind === 'equal' ? near(value, b[n]!) : Math.sign(near(value, 0) ? 0 : value) === Math.sign(near(b[n]!, 0) ? 0 : b[n]!),
      );
    }
  }
}

const area = (r: Rect) => Math.max(0, r[2]) * Math.max(0, r[3]);
function overlap(a: Rect, b: Rect): number {
  const w = Math.min(a[0] + a[2], b[0] + b[2]) - Math.max(a[0], b[0]);
  const h = Math.min(a[1] + a[3], b[1] + b[3]) - Math.max(a[1], b[1]);
  return w > 0 && h > 0 ? w * h : 0;
}
const inside = (r: Rect, stage: Rect) => r[0] >= stage[0] && r[1] >= stage[1] && r[0] + r[2] <= stage[0] + stage[2] && r[1] + r[3] <= stage[1] + stage[3];

// The word of a pointed-at thing as a scene writes it, just under the thing.
export const LABEL_HEIGHT = 3.5;
export const LABEL_CHARACTER = 1.6;
export const LABEL_GAP = 1;
export const labelRect = (rect: Rect, word: string): Rect => {
  const width = word.length * LABEL_CHARACTER;
  return [rect[0] + rect[2] / 2 - width / 2, rect[1] + rect[3] + LABEL_GAP, width, LABEL_HEIGHT];
};

// A move applied to a state, or the failures that keep it from being one.
export function applyMove(state: SceneState, move: Move | null, world: SceneWorld, where: string): { state: SceneState; failures: Failure[] } {
  const failures: Failure[] = [];
  let next = state;
  for (const [name, value] of Object.entries(move?.counts ?? {})) {
    const rule = world.counts[name];
    if (!rule) {
      failures.push({ code: 'unknown_count', text: `${where}: "${name}" is not a count of the scene` });
      continue;
    }
    if (!Number.isInteger(value) || value < rule.reach[0] || value > rule.reach[1]) {
      failures.push({ code: 'out_of_reach', text: `${where}: ${name} must be whole, from ${rule.reach[0]} to ${rule.reach[1]}` });
      continue;
    }
    next = rule.set(next, value);
  }
  for (const [name, rule] of Object.entries(world.counts)) {
    if (rule.allows && !rule.allows(next)) failures.push({ code: 'out_of_reach', text: `${where}: ${name} does not allow these counts` });
  }
  if (move?.point) {
    const point = world.point;
    const [x, y] = move.point;
    const length = Math.hypot(x, y);
    if (!point) failures.push({ code: 'out_of_reach', text: `${where}: the scene has no movable point` });
    else if (x < point.bounds[0][0] || x > point.bounds[0][1] || y < point.bounds[1][0] || y > point.bounds[1][1] || length < point.length[0] || length > point.length[1]) {
      failures.push({ code: 'out_of_reach', text: `${where}: the point must stay within its bounds` });
    } else next = point.set(next, [x, y]);
  }
  return { state: next, failures };
}

export interface CheckContext {
  def: SceneDef;
  world: SceneWorld;
  texts: SceneTexts;
  language: SceneLanguage;
  layout: SceneLayout;
  // The state the answer starts from: where the scene stopped.
  state: SceneState;
  // Seconds a moment lasts for its sentence.
  seconds: (say: string) => number;
  // The words of the things of the library's other scenes, in this language.
  others?: readonly string[];
}

export interface CheckedAnswer {
  failures: Failure[];
  moments: SceneMoment[];
  start: SceneState;
  // Every moment rests on a claim (else it only points at things).
  claimed: boolean;
  // What each moment points at, hides, cuts to and zooms on.
  shots: Record<string, SceneShot>;
}

const ANSWER_FIRST = 0.1;
const ANSWER_LAST = 0.8;

// A composed answer checked, and turned into moments the player plays.
export function checkComposed(reply: Extract<Reply, { kind: 'composed' }>, context: CheckContext): CheckedAnswer {
  const { world, texts, language, layout, def } = context;
  const failures: Failure[] = [];
  if (reply.ask.length > ASK_MAX_CHARACTERS) failures.push({ code: 'ask', text: `"ask" is longer than ${ASK_MAX_CHARACTERS} characters` });
  if (reply.moments.length < MOMENTS_ALLOWED[0] || reply.moments.length > MOMENTS_ALLOWED[1]) {
    failures.push({ code: 'moments', text: `an answer has one to three moments, not ${reply.moments.length}` });
  }
  const from = applyMove(context.state, reply.from, world, 'from');
  failures.push(...from.failures);
  const whole = def.frames(layout).stage ?? [0, 0, layout.width, layout.height];
  let state = from.state;
  let claimed = true;
  const moments: SceneMoment[] = [];
  const shots: Record<string, SceneShot> = {};
  reply.moments.forEach((moment, index) => {
    const where = `moment ${index + 1}`;
    const fail = (code: string, text: string) => failures.push({ code, text: `${where}: ${text}` });
    const say = moment.say.trim();
    const marks = [...say.matchAll(MEASURE_MARK)].map((match) => match[1].trim());
    const plain = say.replace(MEASURE_MARK, '');
    if (say === '' || SENTENCE_END.test(say)) fail('sentence', 'say one sentence');
    if (plain.length > SAY_MAX_CHARACTERS) fail('length', `the sentence is longer than ${SAY_MAX_CHARACTERS} characters`);
    if (/\d/u.test(plain)) fail('typed_number', 'a number is typed in the sentence: write a measure as {=measure}');
    for (const mark of marks) if (!Object.hasOwn(world.measures, mark)) fail('unknown_measure', `"${mark}" is not a measure of the scene`);
    for (const problem of grammarFailures(plain, language, texts)) fail('grammar', problem);
    for (const thing of foreignThings(plain, language, texts, context.others ?? [])) fail('foreign_thing', `"${thing}" is a thing of another scene, not of this one`);
    const named = [...moment.spot, ...moment.show, ...moment.hide];
    for (const id of named) if (!Object.hasOwn(world.things, id)) fail('unknown_thing', `"${id}" is not a thing of the scene`);
    const cut = moment.cut !== null && Object.hasOwn(world.cuts, moment.cut) ? moment.cut : null;
    const view = moment.view !== null && Object.hasOwn(world.views, moment.view) ? moment.view : null;
    if (moment.cut !== null && cut === null) fail('unknown_cut', `"${moment.cut}" is not a cut of the scene`);
    if (moment.view !== null && view === null) fail('unknown_view', `"${moment.view}" is not a view of the scene`);
    const moved = applyMove(state, moment.move, world, where);
    failures.push(...moved.failures);
    const changes: Tween[] = Object.entries(moved.state)
      .filter(([name, value]) => value !== state[name])
      .map(([name, value]) => ({ name, to: value, start: ANSWER_FIRST, end: ANSWER_LAST }));
    const built: SceneMoment = { id: `answer-${index + 1}`, line: say, voice: null, dur: context.seconds(plain), asks: [], changes };
    const timed = { moment: built, clip: null, dur: built.dur };
    const starts = state;
    const at = (n: number) => momentState(starts, timed, n / (CLAIM_INSTANTS - 1));
    const instants = Array.from({ length: CLAIM_INSTANTS }, (_, n) => at(n));
    const series = (name: string) => {
      const measure = world.measures[name];
      return measure ? instants.map((instant) => measure(instant)) : instants.map(() => null);
    };
    const testable = moment.claims.filter((claim) => Object.hasOwn(world.measures, claim.measure ?? ''));
    if (testable.length === 0 && !moment.spot.some((id) => Object.hasOwn(world.things, id))) fail('no_claim', 'rest the moment on a claim that can be tested, or point at things');
    if (moment.claims.length === 0) claimed = false;
    for (const claim of moment.claims) {
      if (!claimHolds(claim, series)) fail('claim_failed', `the claim "${claim.kind}" on ${claim.measure ?? '?'} does not hold`);
    }
    const end = instants[instants.length - 1];
    // A hidden thing, or one the cut leaves out, is not in the picture either.
    const seen = (id: string) => world.things[id](end, layout) !== null && !moment.hide.includes(id) && (cut === null || world.cuts[cut].includes(id));
    for (const id of [...moment.spot, ...moment.show]) {
      if (Object.hasOwn(world.things, id) && !seen(id)) fail('not_in_picture', `"${id}" is not in the picture`);
    }
    for (const name of [...marks, ...moment.claims.map((claim) => claim.measure ?? '')]) {
      if (Object.hasOwn(world.measures, name) && world.measures[name](end) === null) fail('no_value', `"${name}" has no value there`);
    }
    const drawn: Rect[] = [];
    for (const id of moment.spot) {
      const rect = Object.hasOwn(world.things, id) ? world.things[id](end, layout) : null;
      if (!rect) continue;
      drawn.push(rect, labelRect(rect, texts.world?.things[id]?.word ?? id));
    }
    // Zoomed, the stage is what the view shows.
    const stage = view === null ? whole : world.views[view](end, layout);
    if (drawn.some((rect) => !inside(rect, stage))) fail('off_stage', 'a thing or its label leaves the stage');
    for (let a = 0; a < drawn.length; a += 1) {
      for (let b = a + 1; b < drawn.length; b += 1) {
        // A thing and its own label touch by design.
        if (a % 2 === 0 && b === a + 1) continue;
        const smaller = Math.min(area(drawn[a]), area(drawn[b]));
        if (smaller > 0 && overlap(drawn[a], drawn[b]) > OVERLAP_ALLOWED * smaller) fail('overlap', 'drawn things cover each other');
      }
    }
    moments.push(built);
    shots[built.id] = { spots: moment.spot, hidden: moment.hide, cut, view };
    state = end;
  });
  return { failures, moments, start: from.state, claimed, shots };
}

// A measure mark written out: as digits in the caption, as words aloud.
export function fillMeasures(say: string, state: SceneState, world: SceneWorld, write: (value: number) => string): string {
  return say.replace(MEASURE_MARK, (_whole, name: string) => {
    const value = world.measures[name.trim()]?.(state);
    return value === null || value === undefined ? '—' : write(value);
  });
}
