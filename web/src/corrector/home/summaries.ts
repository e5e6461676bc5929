import { isRecord, listOf, textOr } from '../../notebook/service-values';
import { counted } from '../../texts/plural';

// Page summaries as the corrector lists them: reading the answer of
// `list_page_markings`, the label of each row, the filters, the split into this
// week and earlier, the drawn strip and the slips worth practising.

export type MarkKind = 'wrong' | 'open' | 'carried' | 'right' | 'given';

const MARK_KINDS: readonly MarkKind[] = ['wrong', 'open', 'carried', 'right', 'given'];

// The root an exercise lost (verdict "root_lost"): every step is right, but
// after the line that split into cases only some of them were followed.
export interface RootLost {
  // The index, within the exercise, of the line that split into cases.
  line: number | null;
  // The unknown, a root that was followed and the first root lost, as texts.
  symbol: string;
  kept: string;
  lost: string;
  // The whole right answer ("x=2 ∨ x=3").
  right: string;
}

export interface SummaryVerdict {
  code: string;
  exercise: number;
  line: number | null;
  wrong: number;
  unchecked: number;
  // Absent or null on every verdict but "root_lost".
  lost: RootLost | null;
}

export interface PracticeLink {
  slip: string;
  exercise: string;
}

export interface LessonLink {
  theme: string;
  lesson: string;
}

export interface PageSummary {
  notebookId: string;
  updatedAt: string;
  verdict: SummaryVerdict | null;
  statements: boolean;
  number: number | null;
  firstLine: string;
  notation: string;
  strip: MarkKind[];
  slips: string[];
  practice: PracticeLink | null;
  lesson: LessonLink | null;
  thumbnailAssetId: string | null;
  byHand: boolean;
}

function count(value: unknown): number {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0 ? value : 0;
}

function index(value: unknown): number | null {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0 ? value : null;
}

// Null when it names no unknown or no lost root: then there is nothing to say.
export function readRootLost(value: unknown): RootLost | null {
  if (!isRecord(value) || !isRecord(value.values)) return null;
  const valueText = (v: unknown) => (typeof v === 'string' || typeof v === 'number' ? String(v) : '');
  const lost: RootLost = {
    line: index(value.line),
    symbol: textOr(value.symbol),
    kept: valueText(value.values.kept),
    lost: valueText(value.values.lost),
    right: textOr(value.right),
  };
  return lost.symbol !== '' && lost.lost !== '' ? lost : null;
}

function readVerdict(value: unknown): SummaryVerdict | null {
  if (!isRecord(value) || typeof value.code !== 'string') return null;
  return {
    code: value.code,
    exercise: count(value.exercise),
    line: index(value.line),
    wrong: count(value.wrong),
    unchecked: count(value.unchecked),
    lost: readRootLost(value.lost),
  };
}

function readPractice(value: unknown): PracticeLink | null {
  if (!isRecord(value) || typeof value.slip !== 'string' || typeof value.exercise !== 'string') return null;
  return { slip: value.slip, exercise: value.exercise };
}

function readLesson(value: unknown): LessonLink | null {
  if (!isRecord(value) || typeof value.theme !== 'string' || typeof value.lesson !== 'string') return null;
  return { theme: value.theme, lesson: value.lesson };
}

function readStrip(value: unknown): MarkKind[] {
  if (!Array.isArray(value)) return [];
  // A kind this interface does not know still takes its line's place.
  return value.map((kind) => (MARK_KINDS.includes(kind as MarkKind) ? (kind as MarkKind) : 'open'));
}

// One entry of the list; null when it names no notebook.
export function readPageSummary(value: unknown): PageSummary | null {
  if (!isRecord(value) || typeof value.notebookId !== 'string' || value.notebookId === '') return null;
  const shown = value.number;
  return {
    notebookId: value.notebookId,
    updatedAt: textOr(value.updatedAt),
    verdict: readVerdict(value.verdict),
    statements: value.statements === true,
    number: typeof shown === 'number' && Number.isInteger(shown) && shown >= 1 ? shown : null,
    firstLine: textOr(value.firstLine),
    notation: textOr(value.notation),
    strip: readStrip(value.strip),
    slips: Array.isArray(value.slips) ? value.slips.filter((s): s is string => typeof s === 'string') : [],
    practice: readPractice(value.practice),
    lesson: readLesson(value.lesson),
    thumbnailAssetId: typeof value.thumbnailAssetId === 'string' && value.thumbnailAssetId !== '' ? value.thumbnailAssetId : null,
    byHand: value.byHand === true,
  };
}

// The whole answer, newest first. Timestamps are compared as texts, as the
// back end writes them in one fixed format.
export function readPageSummaries(value: unknown): PageSummary[] {
  return listOf<unknown>(value)
    .map(readPageSummary)
    .filter((s): s is PageSummary => s !== null)
    .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0));
}

// A lost root is a fault: the working is right, the answer is not whole.
export const FAULT_CODES: readonly string[] = ['fault_carried', 'fault_last', 'fault_returned', 'faults', 'root_lost'];
export const CLEAN_CODES: readonly string[] = ['clean', 'answer_holds', 'result_holds', 'clean_in_part'];

export function isFaultSummary(summary: PageSummary): boolean {
  return summary.verdict !== null && FAULT_CODES.includes(summary.verdict.code);
}

export function isCleanSummary(summary: PageSummary): boolean {
  return summary.verdict !== null && CLEAN_CODES.includes(summary.verdict.code);
}

// The line number the student sees for the verdict.
export function shownLineNumber(summary: PageSummary): number {
  if (summary.number !== null) return summary.number;
  return (summary.verdict?.line ?? 0) + 1;
}

export type RowTone = 'open' | 'given' | 'wrong' | 'right';

export interface RowState {
  tone: RowTone;
  text: string;
  detail: string | null;
}

export interface RowWords {
  notRead: string;
  onlyStatements: string;
  mistakeOnLine: (line: number) => string;
  mistakes: (count: number, line: number) => string;
  rootLost: (symbol: string, root: string) => string;
  noMistakes: string;
  notCheckedLines: (count: number) => string;
  noMathLines: string;
  notChecked: string;
}

export const rowWords: Record<'en' | 'pt', RowWords> = {
  en: {
    notRead: 'Not read yet',
    onlyStatements: 'Only statements',
    mistakeOnLine: (line) => `Mistake on line ${line}`,
    mistakes: (n, line) => `${n} mistakes · the first on line ${line}`,
    rootLost: (symbol, root) => `${symbol} = ${root} was lost`,
    noMistakes: 'No mistakes',
    notCheckedLines: (n) => `${counted(n, 'line', 'lines')} not checked`,
    noMathLines: 'No lines of mathematics',
    notChecked: 'Not checked',
  },
  pt: {
    notRead: 'Ainda não lida',
    onlyStatements: 'Só enunciados',
    mistakeOnLine: (line) => `Erro na linha ${line}`,
    mistakes: (n, line) => `${n} erros · o primeiro na linha ${line}`,
    rootLost: (symbol, root) => `Perdeu-se ${symbol} = ${root}`,
    noMistakes: 'Sem erros',
    notCheckedLines: (n) => `${counted(n, 'linha', 'linhas')} por conferir`,
    noMathLines: 'Sem linhas de matemática',
    notChecked: 'Por conferir',
  },
};

type RowStateOf = (summary: PageSummary & { verdict: SummaryVerdict }, words: RowWords) => RowState;

const oneMistake: RowStateOf = (summary, words) => ({ tone: 'wrong', text: words.mistakeOnLine(shownLineNumber(summary)), detail: null });
const partlyChecked: RowStateOf = ({ verdict }, words) => ({
  tone: 'right',
  text: words.noMistakes,
  detail: verdict.unchecked > 0 ? words.notCheckedLines(verdict.unchecked) : null,
});
const notChecked: RowStateOf = (_, words) => ({ tone: 'open', text: words.notChecked, detail: null });

// The row's state by verdict code; a code not listed is not checked.
const ROW_STATES: Record<string, RowStateOf> = {
  fault_carried: oneMistake,
  fault_last: oneMistake,
  fault_returned: oneMistake,
  faults: (summary, words) => ({ tone: 'wrong', text: words.mistakes(summary.verdict.wrong, shownLineNumber(summary)), detail: null }),
  root_lost: (summary, words) => {
    const lost = summary.verdict.lost;
    return lost ? { tone: 'wrong', text: words.rootLost(lost.symbol, lost.lost), detail: null } : notChecked(summary, words);
  },
  clean: (_, words) => ({ tone: 'right', text: words.noMistakes, detail: null }),
  answer_holds: partlyChecked,
  result_holds: partlyChecked,
  clean_in_part: partlyChecked,
  empty: (_, words) => ({ tone: 'open', text: words.noMathLines, detail: null }),
};

export function rowState(summary: PageSummary, words: RowWords): RowState {
  const verdict = summary.verdict;
  if (verdict === null) return { tone: 'open', text: words.notRead, detail: null };
  if (summary.statements) return { tone: 'given', text: words.onlyStatements, detail: null };
  const stateOf = Object.prototype.hasOwnProperty.call(ROW_STATES, verdict.code) ? ROW_STATES[verdict.code] : notChecked;
  return stateOf({ ...summary, verdict }, words);
}

export type PageFilter = 'all' | 'faults' | 'clean' | 'unread';

export const PAGE_FILTERS: readonly PageFilter[] = ['all', 'faults', 'clean', 'unread'];

export const filterWords: Record<'en' | 'pt', Record<PageFilter, string> & { label: string }> = {
  en: { all: 'All', faults: 'With mistakes', clean: 'Without mistakes', unread: 'Unread', label: 'Which pages to show' },
  pt: { all: 'Todas', faults: 'Com erros', clean: 'Sem erros', unread: 'Por ler', label: 'Que páginas mostrar' },
};

export function isPageFilter(value: unknown): value is PageFilter {
  return PAGE_FILTERS.includes(value as PageFilter);
}

export function keptByFilter(summary: PageSummary, filter: PageFilter): boolean {
  switch (filter) {
    case 'faults':
      return isFaultSummary(summary);
    case 'clean':
      return isCleanSummary(summary);
    case 'unread':
      return summary.verdict === null;
    case 'all':
      return true;
  }
}

export function filterSummaries(summaries: readonly PageSummary[], filter: PageFilter): PageSummary[] {
  return summaries.filter((summary) => keptByFilter(summary, filter));
}

// Midnight at the start of the current Monday, local time.
export function startOfWeek(now: Date): Date {
  const daysSinceMonday = (now.getDay() + 6) % 7;
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() - daysSinceMonday);
}

function timeOf(stamp: string): number {
  const time = Date.parse(stamp);
  return Number.isNaN(time) ? -Infinity : time;
}

// A summary's time, read once: Today asks for it on every page several
// times over (the slips to practise, the progress, the notices).
const summaryTimes = new WeakMap<PageSummary, number>();

function summaryTime(summary: PageSummary): number {
  let time = summaryTimes.get(summary);
  if (time === undefined) {
    time = timeOf(summary.updatedAt);
    summaryTimes.set(summary, time);
  }
  return time;
}

export interface WeekSplit {
  thisWeek: PageSummary[];
  earlier: PageSummary[];
}

export const weekWords: Record<'en' | 'pt', { thisWeek: string; earlier: string }> = {
  en: { thisWeek: 'This week', earlier: 'Earlier' },
  pt: { thisWeek: 'Esta semana', earlier: 'Antes' },
};

export function splitByWeek(summaries: readonly PageSummary[], now: Date): WeekSplit {
  const start = startOfWeek(now).getTime();
  const split: WeekSplit = { thisWeek: [], earlier: [] };
  for (const summary of summaries) {
    (summaryTime(summary) >= start ? split.thisWeek : split.earlier).push(summary);
  }
  return split;
}

export interface StripSegment {
  kind: MarkKind;
  // How many lines the segment stands for; its width grows with it.
  length: number;
  className: string;
}

export const STRIP_MERGE_ABOVE = 24;

export function stripSegments(strip: readonly MarkKind[]): StripSegment[] {
  const segments: StripSegment[] = [];
  const merge = strip.length > STRIP_MERGE_ABOVE;
  for (const kind of strip) {
    const last = segments[segments.length - 1];
    if (merge && last !== undefined && last.kind === kind) last.length += 1;
    else segments.push({ kind, length: 1, className: `cx-seg cx-seg-${kind}` });
  }
  return segments;
}

export const PRACTICE_WINDOW_DAYS = 14;
export const PRACTICE_MINIMUM_EXERCISES = 3;
const DAY_MS = 24 * 60 * 60 * 1000;

export interface SlipToPractise {
  slip: string;
  // Pages of the last 14 days that show the slip.
  pages: number;
  // The latest change among those pages (milliseconds).
  latest: number;
}

// Slips seen on pages changed in the last 14 days (or `days`), most frequent
// first, then most recent.
export function recentSlips(summaries: readonly PageSummary[], now: Date, days: number = PRACTICE_WINDOW_DAYS): SlipToPractise[] {
  const since = now.getTime() - days * DAY_MS;
  const found = new Map<string, SlipToPractise>();
  for (const summary of summaries) {
    if (summary.slips.length === 0) continue;
    const time = summaryTime(summary);
    if (time < since) continue;
    for (const slip of summary.slips.length === 1 ? summary.slips : new Set(summary.slips)) {
      const entry = found.get(slip);
      if (entry === undefined) found.set(slip, { slip, pages: 1, latest: time });
      else {
        entry.pages += 1;
        entry.latest = Math.max(entry.latest, time);
      }
    }
  }
  return [...found.values()].sort((a, b) => b.pages - a.pages || b.latest - a.latest);
}

export const canPractise = (slip: string, exerciseCount: (slip: string) => number): boolean =>
  exerciseCount(slip) >= PRACTICE_MINIMUM_EXERCISES;

// The recent slips worth practising: those with enough exercises whose set
// is not done yet. A set is done once each of its exercises was practised
// cleanly after the slip last went wrong; one clean exercise leaves the
// others to do, so the set stays offered until then.
export function slipsToPractise(
  summaries: readonly PageSummary[],
  now: Date,
  exerciseCount: (slip: string) => number,
): SlipToPractise[] {
  const recent = recentSlips(summaries, now);
  if (recent.length === 0) return recent;
  const latest = new Map(recent.map((entry) => [entry.slip, entry.latest]));
  // The exercises of each slip practised cleanly since it last went wrong,
  // in one pass over the pages.
  const practised = new Map<string, Set<string>>();
  for (const summary of summaries) {
    const practice = summary.practice;
    const since = practice ? latest.get(practice.slip) : undefined;
    if (!practice || since === undefined || !isCleanSummary(summary) || summaryTime(summary) <= since) continue;
    const done = practised.get(practice.slip) ?? new Set<string>();
    done.add(practice.exercise);
    practised.set(practice.slip, done);
  }
  const setDone = (entry: SlipToPractise) => (practised.get(entry.slip)?.size ?? 0) >= exerciseCount(entry.slip);
  return recent.filter((entry) => canPractise(entry.slip, exerciseCount) && !setDone(entry));
}
