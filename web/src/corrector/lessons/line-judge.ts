// The working sheet's judge: the student's lines after the given ones, each
// read as the continuation of the one before. Equations go to the marker
// (`mark_lines`); calculations ("=" chains and "≈" approximations without
// letters) are judged here by exact or numeric evaluation.
import type { Invoke } from '../../bridge';
import { currentNotation } from '../../notation';
import words from '../../texts/corrector-words';
import type { TextSegments } from '../../math/marked';
import { checkedRows } from '../marking/checked-rows';
import { markKind, readMark, type RootLost } from '../marking/record';
import { readRootLost } from '../home/summaries';
import { readValue, realOf, valueText, valuesEqual, type Value } from './values';

export type LineVerdict = 'given' | 'right' | 'wrong' | 'unequal' | 'carried' | 'unread' | 'repeated';

export interface JudgedLine {
  text: string;
  // The line as judged: a leading "=" continues the left side above.
  read: string;
  verdict: LineVerdict;
  slip: string | null;
  // What is said of the line: both sides' values, the mistake it comes from.
  note: string | null;
  // What the marked page says of a wrong or unchecked line: its slip, the
  // line it differs from and the value that shows it, or why it was not checked.
  reason?: TextSegments | null;
}

export const LINE_MARKS: Record<LineVerdict, string> = {
  given: '',
  repeated: '',
  right: '✓',
  wrong: '✗',
  unequal: '✗',
  carried: '◎',
  unread: '?',
};

const blank = (text: string) => text.replace(/\s+/g, '');
const NAMES = /\b(?:sqrt|pi|sen|sin|cos|tg|tan|ln|log|exp)\b|π|√/g;
// Whether a line holds a letter that names no function or constant.
export const hasLetters = (text: string) => /\p{L}/u.test(text.replace(NAMES, ''));

// "= rest" reads as the left side of the line above, "=", and the rest.
export function expandLines(lines: readonly string[]): string[] {
  const out: string[] = [];
  for (const line of lines) {
    const written = line.trim();
    const above = out[out.length - 1];
    if (written.startsWith('=') && above !== undefined && above.includes('=')) out.push(`${above.split('=')[0].trim()} ${written}`);
    else out.push(written);
  }
  return out;
}

const RELATION = /(=|≈)/;

function sides(text: string): { sides: string[]; relations: string[] } {
  const pieces = text.split(RELATION);
  return { sides: pieces.filter((_, at) => at % 2 === 0).map((side) => side.trim()), relations: pieces.filter((_, at) => at % 2 === 1) };
}

const readable = (text: string) => {
  const { sides: all, relations } = sides(text);
  return relations.length > 0 && all.every((side) => side !== '');
};

// The rounded value and the one written are the same within this many
// places past those written: binary fractions are not exact.
export const ROUNDING_SLACK_PLACES = 6;

const places = (text: string) => /[.,](\d+)\s*$/.exec(text)?.[1].length ?? 0;

// A calculation judged here: every "=" between equal values, every "≈"
// rounding the side before it to the places written.
function judge_calculation(text: string): Pick<JudgedLine, 'verdict' | 'note'> {
  const w = words.lessonWords;
  const { sides: all, relations } = sides(text);
  const values = all.map(readValue);
  if (values.some((value) => value === null)) return { verdict: 'unread', note: null };
  const known = values as Value[];
  for (let at = 0; at < relations.length; at += 1) {
    const [left, right] = [known[at], known[at + 1]];
    if (relations[at] === '=') {
      if (!valuesEqual(left, right)) return { verdict: 'unequal', note: w.unequalSides(valueText(left), valueText(right)) };
    } else {
      const digits = places(all[at + 1]);
      const rounded = Math.round(realOf(left) * 10 ** digits) / 10 ** digits;
      if (Math.abs(rounded - realOf(right)) > 10 ** -(digits + ROUNDING_SLACK_PLACES)) return { verdict: 'unequal', note: w.approximationOff(rounded.toFixed(digits)) };
    }
  }
  return { verdict: 'right', note: null };
}

// Judges every line again: the given lines stay given, a failed marker call
// leaves the equation lines unread.
export async function judgeLines(invoke: Invoke, given: readonly string[], own: readonly string[]): Promise<JudgedLine[]> {
  const w = words.lessonWords;
  const texts = [...given, ...own];
  const read = expandLines(texts);
  const judged: JudgedLine[] = texts.map((text, at) => ({ text, read: read[at], verdict: at < given.length ? 'given' : 'unread', slip: null, note: null }));
  // The lines the marker sees, by their place in the sheet.
  const sent: number[] = [];
  for (let at = 0; at < texts.length; at += 1) {
    if (at < given.length) {
      if (readable(read[at]) && hasLetters(read[at])) sent.push(at);
      continue;
    }
    if (at > 0 && blank(read[at]) === blank(read[at - 1])) judged[at].verdict = 'repeated';
    else if (!readable(read[at])) judged[at].verdict = 'unread';
    else if (!hasLetters(read[at])) Object.assign(judged[at], judge_calculation(read[at]));
    else sent.push(at);
  }
  if (!sent.some((at) => at >= given.length)) return judged;
  let marks: unknown[] | null = null;
  let lost: RootLost | null = null;
  try {
    const answer = await invoke('mark_lines', { lines: sent.map((at, n) => ({ text: read[at], joined: n > 0 })), notation: currentNotation().id });
    marks = answer !== null && Array.isArray(answer.lines) ? answer.lines : null;
    lost = answer !== null ? readRootLost(answer.lost) : null;
  } catch {
    marks = null;
  }
  if (marks === null) return judged;
  const rows = checkedRows(
    sent.map((at, n) => ({ text: read[at], mark: marks![n] ?? null })),
    sent.map((at) => at + 1),
  );
  let lastWrong: number | null = null;
  sent.forEach((at, n) => {
    if (at < given.length) return;
    const mark = readMark(marks![n]);
    const line = judged[at];
    // Open as on the marked page: unchecked, or right only against a line
    // left unchecked, or with no other solution looked for.
    const open = markKind({ mark }) === 'open';
    if (mark.verdict === 'ok' && !open) {
      line.verdict = mark.carried && lastWrong !== null ? 'carried' : 'right';
      if (line.verdict === 'carried') line.note = w.carriedFrom(lastWrong! + 1);
    } else if (mark.verdict === 'wrong') {
      line.verdict = 'wrong';
      line.slip = mark.slip?.kind || mark.code;
      lastWrong = at;
      line.reason = rows[n]?.note ?? null;
    } else if (open) {
      line.reason = rows[n]?.note ?? null;
    }
  });
  // The working ends on a right line that lost a root: the exercise's note,
  // as the marked page gives it, goes with that line.
  const last = judged[sent[sent.length - 1]];
  if (lost !== null && last !== undefined && last.verdict === 'right' && last.note === null) {
    last.note = words.markingWords.rootLost(lost.symbol, lost.lost);
  }
  return judged;
}

// Whether the lines reach the expected answer: the last line judged right
// ("x = value", or a calculation's last side) says it, or, for a system,
// the right lines give every letter its value.
export function linesReach(judged: readonly JudgedLine[], expected: string, same: (expected: string, given: string) => boolean): boolean {
  const own = judged.filter((line) => line.verdict !== 'given');
  const last = [...own].reverse().find((line) => line.verdict !== 'repeated');
  if (last === undefined || own.length === 0) return false;
  const assignments = expected.split(expected.includes(';') ? ';' : ',').map((part) => part.trim());
  if (assignments.length >= 2 && assignments.every((part) => /^\p{L}\s*=/u.test(part))) {
    const right = own.filter((line) => line.verdict === 'right' || line.verdict === 'repeated').map((line) => line.read);
    return assignments.every((part) => right.some((line) => same(part, line)));
  }
  if (last.verdict !== 'right') return false;
  const lastSide = sides(last.read).sides.pop() ?? '';
  const expectedSide = sides(expected).sides.pop() ?? expected;
  return same(expected, last.read) || (/^\p{L}\s*=/u.test(last.read) && same(expectedSide, lastSide)) || (!hasLetters(last.read) && same(expectedSide, lastSide));
}

// A worked solution's formula as a line the student could type: fractions
// as quotients, products as "·", the layout commands dropped.
export function typedOfLatex(latex: string): string {
  let text = latex;
  for (let round = 0; round < 8 && /\\frac\{/.test(text); round += 1) text = text.replace(/\\frac\{([^{}]*)\}\{([^{}]*)\}/g, '($1)/($2)');
  return text
    .replace(/\\cdot|\\times/g, '·')
    .replace(/\\approx/g, '≈')
    .replace(/\\sqrt\{([^{}]*)\}/g, '√($1)')
    .replace(/\\left|\\right|\\,|\\;|\\!/g, '')
    .replace(/[{}]/g, '')
    .replace(/\s+/g, ' ')
    .trim();
}

// The lines a sheet starts from: the first line of the worked solution, or
// for a system its equations (separated by ";" or a line break).
export const givenLines = (first: string | undefined): string[] =>
  first === undefined ? [] : first.split(/;|\\\\/).map(typedOfLatex).filter((line) => line !== '');

// A photographed page's lines as the student's own: the page usually starts
// by copying the given lines, which the sheet already shows.
export function photographedLines(read: readonly string[], given: readonly string[]): string[] {
  let at = 0;
  while (at < given.length && at < read.length && blank(read[at]) === blank(given[at])) at += 1;
  return read.slice(at);
}
