// The corrector interface's words: an English base, a British overlay and a
// Portuguese table (European Portuguese; the locale id is historical).
// Screens add their own groups here.
import { effectiveWords, type WordTable } from './overlay';
import { currentLocale, intlLocale, wordTableOf } from './locales';
import { currentDeviceKind, onComputer } from './device';
import { english as englishShellGroup, portuguese as portugueseShellGroup } from './corrector/shell';
import { english as englishHomeGroup, portuguese as portugueseHomeGroup } from './corrector/home';
import { english as englishPagesGroup, portuguese as portuguesePagesGroup } from './corrector/pages';
import { english as englishMarkingGroup, portuguese as portugueseMarkingGroup } from './corrector/marking';
import { english as englishWriteGroup, portuguese as portugueseWriteGroup } from './corrector/write';
import { english as englishPracticeGroup, portuguese as portuguesePracticeGroup } from './corrector/practice';
import { english as englishHandGroup, portuguese as portugueseHandGroup } from './corrector/hand';
import { english as englishLinesGroup, portuguese as portugueseLinesGroup } from './corrector/lines';
import { english as englishCopiesGroup, portuguese as portugueseCopiesGroup } from './corrector/copies';
import { english as englishAccountGroup, portuguese as portugueseAccountGroup } from './corrector/account';
import { english as englishMeGroup, portuguese as portugueseMeGroup } from './corrector/me';
import { english as englishHelpGroup, portuguese as portugueseHelpGroup } from './corrector/help';
import { english as englishTalkGroup, portuguese as portugueseTalkGroup } from './corrector/talk';
import { english as englishQuestionGroup, portuguese as portugueseQuestionGroup } from './corrector/questions';
import { english as englishLiveGroup, portuguese as portugueseLiveGroup } from './corrector/live';
import { english as englishIntroGroup, portuguese as portugueseIntroGroup } from './corrector/intro';
import { english as englishUpdateGroup, portuguese as portugueseUpdateGroup } from './corrector/updates';
import { english as englishLibraryGroup, portuguese as portugueseLibraryGroup } from './corrector/library';
import { english as englishBookScreenGroup, portuguese as portugueseBookScreenGroup } from './corrector/book';
import { english as englishBookPageGroup, portuguese as portugueseBookPageGroup } from './corrector/book-page';
import { english as englishBookReaderGroup, portuguese as portugueseBookReaderGroup } from './corrector/reader';
import { english as englishDiaryGroup, portuguese as portugueseDiaryGroup } from './corrector/diary';
import { english as englishAsideGroup, portuguese as portugueseAsideGroup } from './corrector/asides';
import { english as englishLivingBookGroup, portuguese as portugueseLivingBookGroup } from './corrector/living-book';
import { english as englishBookFigureGroup, portuguese as portugueseBookFigureGroup } from './corrector/book-figures';
import { english as englishFigureGroup, portuguese as portugueseFigureGroup } from './corrector/figures';
import { english as englishBookVoiceGroup, portuguese as portugueseBookVoiceGroup } from './corrector/voice';
import { english as englishSceneGroup, portuguese as portugueseSceneGroup } from './corrector/scenes';
import { english as englishSheetGroup, portuguese as portugueseSheetGroup } from './corrector/sheet';
import { englishEntry, englishIdeaInEntry, englishMap, portugueseEntry, portugueseIdeaInEntry, portugueseMap } from './corrector/ideas';
import { english as englishLearnGroup, portuguese as portugueseLearnGroup } from './corrector/learn';
import { english as englishLessonGroup, portuguese as portugueseLessonGroup } from './corrector/lessons';
import { english as englishToolsGroup, portuguese as portugueseToolsGroup } from './corrector/tools';

const BYTES_PER_MEGABYTE = 1_048_576;

let pagesInAccount = false;

export function setPagesInAccount(on: boolean): void {
  pagesInAccount = on;
}

// True when the pages are kept in a signed-in account, not on the device.
export const pagesAreInAccount = (): boolean => pagesInAccount;

export interface CalendarDate {
  year: number;
  month: number;
  day: number;
  hours: number;
  minutes: number;
}

const two = (n: number) => String(n).padStart(2, '0');
const clock = (d: Date) => `${two(d.getHours())}:${two(d.getMinutes())}`;
const utc = (p: CalendarDate) => new Date(Date.UTC(p.year, p.month, p.day, p.hours, p.minutes));
const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

function validDate(value: Date | number | string): Date | null {
  const date = value instanceof Date ? value : new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

// Whole days from the start of `date`'s day to the start of today.
function daysAgo(date: Date, now: Date): number {
  const start = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  return Math.round((start(now) - start(date)) / 86_400_000);
}

function groupDigits(n: number, separator: string): string {
  const sign = n < 0 ? '−' : '';
  const [whole, fraction] = Math.abs(n).toString().split('.');
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, separator);
  return sign + grouped + (fraction ? `.${fraction}` : '');
}

const englishDevice = { computador: 'computer', tablet: 'tablet', telemovel: 'phone' } as const;
const portugueseDevice = { computador: 'computador', tablet: 'tablet', telemovel: 'telemóvel' } as const;

const englishNumbers = ['one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine', 'ten', 'eleven', 'twelve'];
const portugueseNumbers = ['uma', 'duas', 'três', 'quatro', 'cinco', 'seis', 'sete', 'oito', 'nove', 'dez', 'onze', 'doze'];
const portugueseMonths = ['janeiro', 'fevereiro', 'março', 'abril', 'maio', 'junho', 'julho', 'agosto', 'setembro', 'outubro', 'novembro', 'dezembro'];
const portugueseShortMonths = ['jan.', 'fev.', 'mar.', 'abr.', 'mai.', 'jun.', 'jul.', 'ago.', 'set.', 'out.', 'nov.', 'dez.'];
const portugueseWeekdays = ['domingo', 'segunda-feira', 'terça-feira', 'quarta-feira', 'quinta-feira', 'sexta-feira', 'sábado'];

function englishFormat(options: Intl.DateTimeFormatOptions, p: CalendarDate): string {
  return new Intl.DateTimeFormat(intlLocale(), { ...options, timeZone: 'UTC' }).format(utc(p));
}

function codeOf(failure: unknown): unknown {
  return typeof failure === 'object' && failure !== null ? (failure as { code?: unknown }).code : undefined;
}

// The home shell's texts that other words refer to.
const englishHome = {
  get imageUnreadable() {
    return onComputer()
      ? "I couldn't open this photograph. Choose another one."
      : "I couldn't open this photograph. Take it again with the camera.";
  },
};

const portugueseHome = {
  get imageUnreadable() {
    return onComputer()
      ? 'Não consegui abrir esta fotografia. Escolhe outra.'
      : 'Não consegui abrir esta fotografia. Tira-a de novo com a câmara.';
  },
};

const english = {
  // Screen groups, each in its own file under corrector/.
  shellWords: englishShellGroup,
  homeWords: englishHomeGroup,
  pageWords: englishPagesGroup,
  markingWords: englishMarkingGroup,
  writeWords: englishWriteGroup,
  practiceWords: englishPracticeGroup,
  handWords: englishHandGroup,
  linesWords: englishLinesGroup,
  copiesWords: englishCopiesGroup,
  accountWords: englishAccountGroup,
  meWords: englishMeGroup,
  helpWords: englishHelpGroup,
  talkWords: englishTalkGroup,
  questionPanelWords: englishQuestionGroup,
  liveWords: englishLiveGroup,
  introWords: englishIntroGroup,
  updateWords: englishUpdateGroup,
  libraryWords: englishLibraryGroup,
  bookScreenWords: englishBookScreenGroup,
  bookPageWords: englishBookPageGroup,
  bookReaderWords: englishBookReaderGroup,
  diaryWords: englishDiaryGroup,
  asideWords: englishAsideGroup,
  livingBookWords: englishLivingBookGroup,
  bookFigureWords: englishBookFigureGroup,
  figureWords: englishFigureGroup,
  bookVoiceWords: englishBookVoiceGroup,
  sceneWords: englishSceneGroup,
  ideaMapWords: englishMap,
  ideaEntryWords: englishEntry,
  ideaInEntryWords: englishIdeaInEntry,
  sheetWords: englishSheetGroup,
  learnWords: englishLearnGroup,
  lessonWords: englishLessonGroup,
  toolsWords: englishToolsGroup,
  dates: {
    dayMonth: (p: CalendarDate) => englishFormat({ day: 'numeric', month: 'long' }, p),
    shortDay: (p: CalendarDate) => englishFormat({ day: 'numeric', month: 'short' }, p),
    hour: (p: CalendarDate) => englishFormat({ hour: '2-digit', minute: '2-digit' }, p),
    grouped: (n: number) => groupDigits(n, ','),
    joinWords: (items: string[]) =>
      items.length <= 1 ? items.join('') : `${items.slice(0, -1).join(', ')} and ${items[items.length - 1]}`,
  },
  networkWords: {
    offline: 'Offline: you can see what you have already opened. To write and check, connect.',
    saving: 'Saving your pages to your account…',
    saved: 'Your pages are saved in your account. Enter on any device and everything is there.',
    notSavedYet: "I couldn't save your pages to your account yet. I'll try again in a minute.",
    pagesOfThisDevice: 'Pages on this device',
    madeBeforeSigningIn: 'These pages were made on this device before you entered. Save them to your account?',
    keepInAccount: 'Save to my account',
    doNotKeep: "Don't save",
  },
  browserWords: {
    browserOnSystem: (browser: string, system: string) => `${browser} on ${system}`,
    unknownBrowser: 'Browser',
  },
  home: englishHome,
  deviceWords: {
    get device() {
      return englishDevice[currentDeviceKind()];
    },
    get pagesPlace() {
      return pagesInAccount ? 'in your account' : `on this ${englishDevice[currentDeviceKind()]}`;
    },
  },
  megabytes: (bytes: number) => `${Math.max(1, Math.round(bytes / BYTES_PER_MEGABYTE))} MB`,
  when(value: Date | number | string, now: Date = new Date()): string {
    const date = validDate(value);
    if (!date) return '';
    const ago = daysAgo(date, now);
    if (ago === 0) return `today at ${clock(date)}`;
    if (ago === 1) return `yesterday at ${clock(date)}`;
    return `on ${englishFormat({ day: 'numeric', month: 'long' }, localParts(date))}`;
  },
  dateOf(value: Date | number | string): string {
    const date = validDate(value);
    if (!date) return '';
    return capitalise(englishFormat({ weekday: 'long', day: 'numeric', month: 'long' }, localParts(date)));
  },
  dayOf(value: Date | number | string, now: Date = new Date()): string {
    const date = validDate(value);
    if (!date) return '';
    const ago = daysAgo(date, now);
    if (ago === 0) return 'today';
    if (ago === 1) return 'yesterday';
    return englishFormat({ day: 'numeric', month: 'long' }, localParts(date));
  },
  listed(items: string[]): string {
    if (items.length <= 1) return items.join('');
    if (items.length === 2) return `${items[0]} and ${items[1]}`;
    return `${items.slice(0, -1).join(', ')}, and ${items[items.length - 1]}`;
  },
  countedWords: (n: number) => (Number.isInteger(n) && n >= 1 && n <= 12 ? englishNumbers[n - 1] : String(n)),
  keepError(failure: unknown): string {
    const code = codeOf(failure);
    if (code === 'image_invalid' || code === 'image_limit') return englishHome.imageUnreadable;
    return 'Something went wrong while saving. Try again.';
  },
  setPagesInAccount,
};

// A date's local calendar parts, for formatting in UTC without a shift.
function localParts(date: Date): CalendarDate {
  return { year: date.getFullYear(), month: date.getMonth(), day: date.getDate(), hours: date.getHours(), minutes: date.getMinutes() };
}

export type CorrectorWords = typeof english;

const ptDayMonth = (p: CalendarDate) => `${p.day} de ${portugueseMonths[p.month]}`;

const british: WordTable = {};

const portuguese: WordTable = {
  shellWords: portugueseShellGroup,
  homeWords: portugueseHomeGroup,
  pageWords: portuguesePagesGroup,
  markingWords: portugueseMarkingGroup,
  writeWords: portugueseWriteGroup,
  practiceWords: portuguesePracticeGroup,
  handWords: portugueseHandGroup,
  linesWords: portugueseLinesGroup,
  copiesWords: portugueseCopiesGroup,
  accountWords: portugueseAccountGroup,
  meWords: portugueseMeGroup,
  helpWords: portugueseHelpGroup,
  talkWords: portugueseTalkGroup,
  questionPanelWords: portugueseQuestionGroup,
  liveWords: portugueseLiveGroup,
  introWords: portugueseIntroGroup,
  updateWords: portugueseUpdateGroup,
  libraryWords: portugueseLibraryGroup,
  bookScreenWords: portugueseBookScreenGroup,
  bookPageWords: portugueseBookPageGroup,
  bookReaderWords: portugueseBookReaderGroup,
  diaryWords: portugueseDiaryGroup,
  asideWords: portugueseAsideGroup,
  livingBookWords: portugueseLivingBookGroup,
  bookFigureWords: portugueseBookFigureGroup,
  figureWords: portugueseFigureGroup,
  bookVoiceWords: portugueseBookVoiceGroup,
  sceneWords: portugueseSceneGroup,
  ideaMapWords: portugueseMap,
  ideaEntryWords: portugueseEntry,
  ideaInEntryWords: portugueseIdeaInEntry,
  sheetWords: portugueseSheetGroup,
  learnWords: portugueseLearnGroup,
  lessonWords: portugueseLessonGroup,
  toolsWords: portugueseToolsGroup,
  dates: {
    dayMonth: ptDayMonth,
    shortDay: (p: CalendarDate) => `${p.day} ${portugueseShortMonths[p.month]}`,
    hour: (p: CalendarDate) => `${two(p.hours)}:${two(p.minutes)}`,
    grouped: (n: number) => groupDigits(n, ' '),
    joinWords: (items: string[]) =>
      items.length <= 1 ? items.join('') : `${items.slice(0, -1).join(', ')} e ${items[items.length - 1]}`,
  },
  networkWords: {
    offline: 'Sem rede: podes ver o que já abriste. Para escrever e conferir, liga‑te.',
    saving: 'A guardar as tuas páginas na tua conta…',
    saved: 'As tuas páginas estão guardadas na tua conta. Entras em qualquer aparelho e está tudo lá.',
    notSavedYet: 'Ainda não consegui guardar as tuas páginas na tua conta. Tento outra vez daqui a um minuto.',
    pagesOfThisDevice: 'Páginas deste aparelho',
    madeBeforeSigningIn: 'Estas páginas foram feitas neste aparelho antes de entrares. Guardá-las na tua conta?',
    keepInAccount: 'Guardar na minha conta',
    doNotKeep: 'Não guardar',
  },
  browserWords: {
    browserOnSystem: (browser: string, system: string) => `${browser} no ${system}`,
    unknownBrowser: 'Navegador',
  },
  home: portugueseHome,
  deviceWords: {
    get device() {
      return portugueseDevice[currentDeviceKind()];
    },
    get pagesPlace() {
      return pagesInAccount ? 'na tua conta' : `neste ${portugueseDevice[currentDeviceKind()]}`;
    },
  },
  when(value: Date | number | string, now: Date = new Date()): string {
    const date = validDate(value);
    if (!date) return '';
    const ago = daysAgo(date, now);
    if (ago === 0) return `hoje às ${clock(date)}`;
    if (ago === 1) return `ontem às ${clock(date)}`;
    return `a ${ptDayMonth(localParts(date))}`;
  },
  dateOf(value: Date | number | string): string {
    const date = validDate(value);
    if (!date) return '';
    return capitalise(`${portugueseWeekdays[date.getDay()]}, ${ptDayMonth(localParts(date))}`);
  },
  dayOf(value: Date | number | string, now: Date = new Date()): string {
    const date = validDate(value);
    if (!date) return '';
    const ago = daysAgo(date, now);
    if (ago === 0) return 'hoje';
    if (ago === 1) return 'ontem';
    return ptDayMonth(localParts(date));
  },
  listed(items: string[]): string {
    if (items.length <= 1) return items.join('');
    return `${items.slice(0, -1).join(', ')} e ${items[items.length - 1]}`;
  },
  countedWords: (n: number) => (Number.isInteger(n) && n >= 1 && n <= 12 ? portugueseNumbers[n - 1] : String(n)),
  keepError(failure: unknown): string {
    const code = codeOf(failure);
    if (code === 'image_invalid' || code === 'image_limit') return portugueseHome.imageUnreadable;
    return 'Algo correu mal ao guardar. Tenta de novo.';
  },
};

export const correctorWordTables: Record<string, WordTable> = { 'en-GB': british, 'pt-BR': portuguese };
export const englishCorrectorWords: CorrectorWords = english;

export function correctorWordsFor(tableName: string): CorrectorWords {
  return effectiveWords(english, correctorWordTables, tableName);
}

const words: CorrectorWords = correctorWordsFor(wordTableOf(currentLocale()));

export default words;
