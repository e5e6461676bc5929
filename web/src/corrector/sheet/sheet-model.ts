// What the sheet beside the book is about, and what it makes of its lines:
// the targets of exercises and examples, the marks read from the marker,
// the moves and broken steps asked of the book work, whether the sheet is
// solved, the check line and when a hint is offered.
import type { Invoke } from '../../bridge';
import type { TextSegments } from '../../math/marked';
import { checkedRows } from '../marking/checked-rows';
import { markKind, readMark as readMarkedLine } from '../marking/record';
import { readRootLost, type RootLost } from '../home/summaries';
import { convertTypedNotation, notationById, type NotationRow } from '../../notation';
import { isRecord } from '../../notebook/service-values';
import words from '../../texts/corrector-words';
import type { Block, ChapterRecord, WorkedExample } from '../library/model';
import { bookWorkOrNull } from './book-work';

// The ways of writing on a sheet, in the order they are offered.
export type SheetWay = 'keyboard' | 'hand' | 'photograph';
export const SHEET_WAYS: readonly SheetWay[] = ['keyboard', 'hand', 'photograph'];

export interface SheetTarget {
  livro: string;
  chave: string;
  titulo: string;
  // The first line, in the engine's typed notation.
  inicio: string;
  verifica: boolean;
  // The next exercise of the set, when the block after this one is one.
  seguinte?: { bloco: string; numero: string };
}

// The engine reads and writes its lines with a decimal point.
export const ENGINE_ROW: NotationRow = notationById('en');

export const toEngine = (line: string, shown: NotationRow): string => convertTypedNotation(line, ENGINE_ROW, shown);
export const fromEngine = (line: string, shown: NotationRow): string => convertTypedNotation(line, shown, ENGINE_ROW);

// ---- Targets ----------------------------------------------------------------

const mentionsChecking = (block: Block | undefined) => block !== undefined && /verific/i.test(block.texto);

export function exerciseTarget(livro: string, chapter: ChapterRecord, block: Block): SheetTarget | null {
  if (block.motor === undefined) return null;
  const blocks = chapter.blocos;
  const at = blocks.findIndex((one) => one.id === block.id);
  let heading = at;
  while (heading >= 0 && blocks[heading].tipo !== 'exercises') heading -= 1;
  const after = blocks[at + 1];
  return {
    livro,
    chave: block.id,
    titulo: words.sheetWords.exercise(block.numero ?? ''),
    inicio: block.motor,
    verifica: heading >= 0 && mentionsChecking(blocks[heading + 1]),
    ...(after?.tipo === 'exercise' && after.motor !== undefined ? { seguinte: { bloco: after.id, numero: after.numero ?? '' } } : {}),
  };
}

export function exampleTarget(livro: string, example: WorkedExample, article?: string): SheetTarget {
  const w = words.sheetWords;
  return {
    livro,
    chave: `exemplo:${example.bloco}`,
    titulo: article ? w.exampleOfArticle(article) : w.example,
    inicio: example.linhas[0]?.motor ?? '',
    verifica: true,
  };
}

// A sheet on a line Kelvra made: another one like it, or a made example.
export function madeTarget(livro: string, first: string, verifica: boolean): SheetTarget {
  return { livro, chave: `feito:${first}`, titulo: words.sheetWords.anotherLikeThis, inicio: first, verifica };
}

// ---- Marks ------------------------------------------------------------------

// "open": right against the line it follows, but resting on a line left
// unchecked, or no other solution was looked for; never shown or counted right.
export type Verdict = 'ok' | 'open' | 'wrong' | 'given' | 'unread';

export interface LineMark {
  verdict: Verdict;
  against: number | null;
  chain: boolean;
  solves: boolean;
  carried: boolean;
}

export interface Move {
  does: 'add' | 'subtract' | 'multiply' | 'divide' | 'none' | 'other';
  by: string;
  by_latex: string;
  axioms: number[];
}

export interface Broken {
  left: Move | null;
  right: Move | null;
  axiom: number | null;
}

const MOVE_KINDS = new Set(['add', 'subtract', 'multiply', 'divide', 'none', 'other']);

export function readMove(value: unknown): Move | null {
  if (!isRecord(value)) return null;
  const does = typeof value.does === 'string' && MOVE_KINDS.has(value.does) ? (value.does as Move['does']) : 'other';
  return {
    does,
    by: typeof value.by === 'string' ? value.by : '',
    by_latex: typeof value.by_latex === 'string' ? value.by_latex : typeof value.by === 'string' ? value.by : '',
    axioms: Array.isArray(value.axioms) ? value.axioms.filter((n): n is number => Number.isInteger(n) && n >= 1 && n <= 4) : [],
  };
}

function read_broken(value: unknown): Broken | null {
  if (!isRecord(value)) return null;
  return { left: readMove(value.left), right: readMove(value.right), axiom: typeof value.axiom === 'number' ? value.axiom : null };
}

// A chain link list (or a plain true) marks a line that continues a chain.
const inChain = (value: unknown) => value === true || (Array.isArray(value) && value.length > 0);

export function readMark(value: unknown): LineMark {
  const fields = isRecord(value) ? value : {};
  const verdict: Verdict = fields.verdict === 'ok' || fields.verdict === 'wrong' || fields.verdict === 'given' ? fields.verdict : 'unread';
  const chain = inChain(fields.chain);
  return {
    // Open by the marked page's own rule, so that both show such a line alike.
    verdict: verdict === 'ok' && markKind({ mark: readMarkedLine(value) }) === 'open' ? 'open' : verdict,
    against: typeof fields.against === 'number' && Number.isInteger(fields.against) ? fields.against : null,
    chain,
    solves: chain && fields.solves === true,
    carried: fields.carried === true,
  };
}

export interface SheetMarking {
  marks: LineMark[];
  // What the marked page says of each line: a wrong line's slip or the line
  // it differs from, an unchecked or open line's reason.
  notes: (TextSegments | null)[];
  moves: (Move | null)[];
  broken: (Broken | null)[];
  // The root the working lost where it ends, as the marked page says it.
  lost: RootLost | null;
}

const UNREAD: LineMark = { verdict: 'unread', against: null, chain: false, solves: false, carried: false };

// Marks every line, then asks for the move of each right line that is not
// part of a chain and the broken step of each wrong one. A failed marking
// leaves every line unread; a failed book work leaves that line without.
export async function markSheet(invoke: Invoke, lines: readonly string[], shown: NotationRow): Promise<SheetMarking> {
  const sent = lines.map((text, at) => ({ text, joined: at > 0 }));
  let marks: LineMark[];
  let notes: (TextSegments | null)[] = lines.map(() => null);
  let lost: RootLost | null = null;
  try {
    const answer = await invoke('mark_lines', { lines: sent, notation: shown.id });
    const read = isRecord(answer) && Array.isArray(answer.lines) ? answer.lines : null;
    marks = lines.map((_, at) => (read && at < read.length ? readMark(read[at]) : UNREAD));
    lost = isRecord(answer) ? readRootLost(answer.lost) : null;
    if (read && read.length === lines.length) {
      const rows = checkedRows(lines.map((text, at) => ({ text, mark: read[at] })));
      const noted = (verdict: Verdict) => verdict === 'wrong' || verdict === 'open' || verdict === 'unread';
      notes = rows.map((row, at) => (at > 0 && noted(marks[at].verdict) ? row.note : null));
    }
  } catch {
    marks = lines.map(() => UNREAD);
  }
  const moves: (Move | null)[] = lines.map(() => null);
  const broken: (Broken | null)[] = lines.map(() => null);
  await Promise.all(
    marks.map(async (mark, at) => {
      if (at === 0) return;
      const above = mark.against !== null && mark.against >= 0 && mark.against < at ? mark.against : at - 1;
      const pair = [toEngine(lines[above], shown), toEngine(lines[at], shown)];
      if (mark.verdict === 'ok' && !mark.chain) {
        const answer = await bookWorkOrNull(invoke, 'annotate', { lines: pair });
        const list = answer && Array.isArray(answer.moves) ? answer.moves : [];
        moves[at] = readMove(list[list.length - 1]);
      } else if (mark.verdict === 'wrong') {
        const answer = await bookWorkOrNull(invoke, 'broken', { above: pair[0], below: pair[1] });
        broken[at] = answer ? read_broken(answer.broken) : null;
      }
    }),
  );
  return { marks, notes, moves, broken, lost };
}

// ---- Solved, reached, the check ----------------------------------------------

// x = a number, decimal or fraction, blanks ignored.
const SOLUTION = /^x=([-−]?\d+(?:[.,]\d+)?(?:\/\d+)?)$/;

export function solutionValue(line: string): string | null {
  return SOLUTION.exec(line.replace(/\s+/g, ''))?.[1] ?? null;
}

export function sheetSolved(lines: readonly string[], marks: readonly LineMark[]): boolean {
  if (lines.length < 2 || marks.length !== lines.length) return false;
  const last = marks[marks.length - 1];
  if (last.verdict === 'ok' && solutionValue(lines[lines.length - 1]) !== null) return true;
  return marks.some((mark) => mark.verdict === 'ok' && mark.chain && mark.solves);
}

// The check line: the first line's left side with the value in place of x
// (in brackets when negative or a fraction; after a digit with "·"), then "=".
export function checkPrefill(first: string, value: string): string {
  const left = (first.split('=')[0] ?? '').trim();
  const shown = /^[-−]/.test(value) || value.includes('/') ? `(${value.replace('−', '-')})` : value;
  let out = '';
  for (let at = 0; at < left.length; at += 1) {
    const char = left[at];
    if (char === 'x') out += /\d/.test(left[at - 1] ?? '') ? `·${shown}` : shown;
    else out += char;
  }
  return `${out}=`;
}

// Whether the last line is a check already: the value put in place of x.
export const isCheckLine = (line: string) => !/x/.test(line) && line.includes('=');

// ---- Help -------------------------------------------------------------------

export const HINT_OFFER_IDLE_MS = 25_000;
export const HINT_OFFER_AFTER_WRONGS = 2;

export interface OfferState {
  wrongs: number;
  idleMs: number;
  solved: boolean;
  nextKnown: boolean;
  declined: boolean;
}

export const hintOffered = (state: OfferState) =>
  !state.solved && state.nextKnown && !state.declined && (state.wrongs >= HINT_OFFER_AFTER_WRONGS || state.idleMs >= HINT_OFFER_IDLE_MS);

export const LIKE_NEXT_STEPS = 8;

export interface WorkedLine {
  text: string;
  latex: string;
  moved: boolean;
}

function read_worked_line(value: unknown): WorkedLine | null {
  if (!isRecord(value) || typeof value.text !== 'string') return null;
  return { text: value.text, latex: typeof value.latex === 'string' ? value.latex : value.text, moved: value.moved === true };
}

export function readWorked(value: unknown): WorkedLine[] | null {
  if (!isRecord(value) || !Array.isArray(value.lines)) return null;
  const lines = value.lines.map(read_worked_line);
  return lines.every((line) => line !== null) && lines.length > 0 ? (lines as WorkedLine[]) : null;
}

export async function nextLine(invoke: Invoke, line: string): Promise<WorkedLine | null> {
  const answer = await bookWorkOrNull(invoke, 'next', { line });
  return answer ? read_worked_line(answer.next) : null;
}

// Another exercise of the same form: the working from the first line,
// followed step by step, then "like" on it with the seed. Lines are the
// engine's.
export async function anotherLike(invoke: Invoke, first: string, seed: number): Promise<WorkedLine[] | null> {
  const working = [first];
  for (let step = 0; step < LIKE_NEXT_STEPS; step += 1) {
    const next = await nextLine(invoke, working[working.length - 1]);
    if (next === null) break;
    working.push(next.text);
  }
  const answer = await bookWorkOrNull(invoke, 'like', { lines: working, seed });
  return answer ? readWorked(answer.worked) : null;
}

// ---- What if: the numbers offered -------------------------------------------

export const LEAST_NUMBER = 1;
export const GREATEST_NUMBER = 99;
export const canLessen = (value: number) => value > LEAST_NUMBER;
export const canRaise = (value: number) => value < GREATEST_NUMBER;
export const boundedNumber = (value: number) => Math.min(GREATEST_NUMBER, Math.max(LEAST_NUMBER, value));
