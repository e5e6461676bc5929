// The front end's stored preferences and study state: every key, its reader
// with its default, and the copy of the synced keys to the signed-in account.
import { useEffect, useSyncExternalStore } from 'react';
import { localStorageReadable, readLocal, readLocalJson, readSession, writeLocal, writeSession } from './guarded';
import {
  APPEARANCE_KEY,
  followSystemPreference,
  isColorMode,
  modeOrSystem,
  paintColorMode,
  type ColorMode,
} from './color-scheme';

export { readLocal, writeLocal, readSession, writeSession, readLocalJson } from './guarded';
export { APPEARANCE_KEY, COLOR_MODE_KEY } from './color-scheme';

export const KEYS = {
  locale: 'kelvra-locale',
  appearance: 'kelvra-appearance',
  colorMode: 'kelvra-color-mode',
  browserKey: 'kelvra-browser-key',
  olderBrowserKey: 'kelvra-navegador-chave',
  via: 'kelvra-via',
  workspaceLayout: 'kelvra.workspace-layout.v1',
  authored: 'kelvra-authored-v2',
  ink: 'kelvra-ink',
  notes: 'kelvra-notes',
  practicePages: 'kelvra-practice-pages',
  lessonPages: 'kelvra-lesson-pages',
  notices: 'kelvra-notices',
  lessonsSeen: 'kelvra-lessons-seen',
  learningHelp: 'kelvra-learning-help',
  voice: 'kelvra-voz',
  keepCameraPhotos: 'kelvra-keep-camera-photos',
  paths: 'kelvra-paths',
  copyReminders: 'kelvra-copy-reminders',
  copyReminded: 'kelvra-copy-reminded',
  copyOffered: 'kelvra-copy-offered',
  books: 'kelvra-livros',
  map: 'kelvra-mapa',
  progress: 'kelvra-progresso',
  localAccount: 'kelvra-local-account',
  accountPending: 'kelvra-local-a-caminho',
  bookPanels: 'kelvra-livro-paineis',
  bookStop: 'kelvra-livro-parar',
  sideFolded: 'kelvra-side-folded',
  sideWidth: 'kelvra-side-width',
  pathFolded: 'kelvra-path-folded',
  pathWidth: 'kelvra-path-width',
  toolsWidth: 'kelvra-ferramentas-largura',
  entryWidth: 'kelvra-verbete-largura',
  liveBookView: 'kelvra-live-book-view',
  liveShare: 'kelvra-live-share',
  livePhone: 'kelvra-live-phone',
  pen: 'kelvra-pen',
  introSeen: 'kelvra-intro-seen',
  introSound: 'kelvra-intro-sound',
  trialVolume: 'kelvra-trial-volume',
  // Session storage.
  liveDraft: 'kelvra-live-draft',
  copyJustEntered: 'kelvra-copy-just-entered',
} as const;

export const pageQuestionsKey = (notebookId: string) => `kelvra-page-questions-${notebookId}`;
export const tabKey = (tabId: string) => `kelvra-tab-${tabId}`;

export const SYNCED_KEYS = [
  KEYS.practicePages,
  KEYS.lessonPages,
  KEYS.notices,
  KEYS.lessonsSeen,
  KEYS.learningHelp,
  KEYS.voice,
  KEYS.appearance,
  KEYS.keepCameraPhotos,
  KEYS.paths,
  KEYS.copyReminders,
  KEYS.copyReminded,
  KEYS.copyOffered,
  KEYS.books,
  KEYS.map,
  KEYS.progress,
] as const;

const syncedSet: ReadonlySet<string> = new Set(SYNCED_KEYS);

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const isList = (value: unknown): value is unknown[] => Array.isArray(value);

// ---- Numbers and choices -------------------------------------------------

function storedNumber(key: string): number | null {
  const text = readLocal(key);
  if (text === null || text.trim() === '') return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

// Side bar and path panel widths, in pixels.
export const SIDE_WIDTH = { min: 200, max: 360, fallback: 248 } as const;
export const PATH_WIDTH_ABSENT = 340;
export const TOOLS_WIDTH = { min: 360, max: 560, fallback: 420 } as const;
export const ENTRY_WIDTH = { min: 380, max: 440, fallback: 420 } as const;
export const LIVE_SHARE = { min: 0.25, max: 0.66, fallback: 0.42 } as const;
// Below this window width a live session shows a book filling its panel.
export const LIVE_PAGE_VIEW_MIN_WIDTH = 1000;

export function readSideWidth(): number {
  const value = storedNumber(KEYS.sideWidth);
  return value === null ? SIDE_WIDTH.fallback : clamp(Math.round(value), SIDE_WIDTH.min, SIDE_WIDTH.max);
}

export function readPathWidth(): number {
  if (readLocal(KEYS.pathWidth) === null) return PATH_WIDTH_ABSENT;
  const value = storedNumber(KEYS.pathWidth);
  return value === null ? SIDE_WIDTH.fallback : clamp(Math.round(value), SIDE_WIDTH.min, SIDE_WIDTH.max);
}

function acceptedWidth(key: string, range: { min: number; max: number; fallback: number }): number {
  const value = storedNumber(key);
  return value !== null && value >= range.min && value <= range.max ? value : range.fallback;
}

export const readToolsWidth = () => acceptedWidth(KEYS.toolsWidth, TOOLS_WIDTH);
export const readEntryWidth = () => acceptedWidth(KEYS.entryWidth, ENTRY_WIDTH);

export function readLiveShare(): number {
  const value = storedNumber(KEYS.liveShare);
  return value === null || value <= 0 ? LIVE_SHARE.fallback : clamp(value, LIVE_SHARE.min, LIVE_SHARE.max);
}

export function readSideFolded(coarsePointer: boolean): boolean {
  const text = readLocal(KEYS.sideFolded);
  return text === '1' ? true : text === '0' ? false : coarsePointer;
}

export const readPathFolded = () => readLocal(KEYS.pathFolded) === '1';

export function readLiveBookView(windowWidth: number): 'page' | 'fill' {
  const text = readLocal(KEYS.liveBookView);
  if (text === 'page' || text === 'fill') return text;
  return windowWidth >= LIVE_PAGE_VIEW_MIN_WIDTH ? 'page' : 'fill';
}

export function readLivePhone(): 'mine' | 'hers' | 'both' {
  const text = readLocal(KEYS.livePhone);
  return text === 'hers' || text === 'both' ? text : 'mine';
}

export const DEFAULT_PEN = 'mi';

export function readPen(): string {
  const text = readLocal(KEYS.pen);
  return text !== null && /^[fmb][iugv]$/.test(text) ? text : DEFAULT_PEN;
}

export const readVoice = (): 'eve' | 'rex' => (readLocal(KEYS.voice) === 'rex' ? 'rex' : 'eve');
export const readLearningHelp = () => readLocal(KEYS.learningHelp) !== '0';
export const readKeepCameraPhotos = () => readLocal(KEYS.keepCameraPhotos) === '1';
export const readCopyOffered = () => readLocal(KEYS.copyOffered) === '1';
export const readBookStopsBeforeExample = () => readLocal(KEYS.bookStop) !== 'nao';
export const readIntroSound = () => readLocal(KEYS.introSound) !== 'off';
export const INTRO_VERSION = '0.1';
export const readIntroSeen = () => readLocal(KEYS.introSeen) === INTRO_VERSION;
// The introduction is due until it was seen in this version; a storage that
// cannot be read counts as seen, so the film never returns on every start.
export const readIntroDue = () => localStorageReadable() && !readIntroSeen();

export function readTrialVolume(): number {
  const value = storedNumber(KEYS.trialVolume);
  return value === null ? 1 : clamp(value, 0, 1);
}

// ---- Structured values ---------------------------------------------------

export const BOOK_PANEL_DEFAULTS = {
  indice: true,
  margem: true,
  folha: false,
  larguras: { indice: 250, margem: 340, folha: 420 },
  limpo: false,
};

export type BookPanels = typeof BOOK_PANEL_DEFAULTS;

export function readBookPanels(bookId: string): BookPanels {
  const all = readLocalJson(KEYS.bookPanels, isRecord, {});
  const stored = all[bookId];
  if (!isRecord(stored)) return structuredClone(BOOK_PANEL_DEFAULTS);
  const widths = isRecord(stored.larguras) ? stored.larguras : {};
  return { ...BOOK_PANEL_DEFAULTS, ...stored, larguras: { ...BOOK_PANEL_DEFAULTS.larguras, ...widths } } as BookPanels;
}

export interface LessonPage {
  theme: string;
  lesson?: string;
}

export function readLessonPages(): Record<string, LessonPage> {
  const stored = readLocalJson(KEYS.lessonPages, isRecord, {});
  const pages: Record<string, LessonPage> = {};
  for (const [notebookId, value] of Object.entries(stored)) {
    if (typeof value === 'string') pages[notebookId] = { theme: value };
    else if (isRecord(value) && typeof value.theme === 'string') {
      pages[notebookId] = typeof value.lesson === 'string' ? { theme: value.theme, lesson: value.lesson } : { theme: value.theme };
    }
  }
  return pages;
}

export interface Notice {
  id: string;
  kind: 'update' | 'lessons' | 'copy';
  title: string;
  text: string;
  action: { label: string; to: unknown };
  at: number;
  read: boolean;
}

export const NOTICES_KEPT = 30;
export const NOTICE_MAX_AGE_MS = 60 * 86_400_000;

function isNotice(value: unknown): value is Notice {
  return (
    isRecord(value) &&
    typeof value.id === 'string' &&
    (value.kind === 'update' || value.kind === 'lessons' || value.kind === 'copy') &&
    typeof value.title === 'string' &&
    typeof value.text === 'string' &&
    isRecord(value.action) &&
    typeof value.action.label === 'string' &&
    'to' in value.action &&
    typeof value.at === 'number' &&
    Number.isFinite(value.at) &&
    typeof value.read === 'boolean'
  );
}

// Newest first, at most thirty, none older than sixty days; members of
// another shape are dropped.
export function tidyNotices(list: unknown, now: number = Date.now()): Notice[] {
  if (!Array.isArray(list)) return [];
  return list
    .filter(isNotice)
    .filter((notice) => now - notice.at <= NOTICE_MAX_AGE_MS)
    .sort((a, b) => b.at - a.at)
    .slice(0, NOTICES_KEPT);
}

export const readNotices = (now: number = Date.now()) => tidyNotices(readLocalJson(KEYS.notices, isList, []), now);

export function writeNotices(list: Notice[], now: number = Date.now()): void {
  writeLocalValue(KEYS.notices, JSON.stringify(tidyNotices(list, now)));
}

export const PAGE_QUESTIONS_KEPT = 20;

export function readPageQuestions(notebookId: string): unknown[] {
  return readLocalJson(pageQuestionsKey(notebookId), isList, []).slice(-PAGE_QUESTIONS_KEPT);
}

export function writePageQuestions(notebookId: string, questions: unknown[]): void {
  writeLocal(pageQuestionsKey(notebookId), JSON.stringify(questions.slice(-PAGE_QUESTIONS_KEPT)));
}

export interface TabHistory<P = unknown> {
  stack: P[];
  at: number;
}

export function readTabHistory<P = unknown>(tabId: string): TabHistory<P> | null {
  const text = readSession(tabKey(tabId));
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (!isRecord(value) || !Array.isArray(value.stack) || value.stack.length === 0) return null;
    const at = value.at;
    if (typeof at !== 'number' || !Number.isInteger(at) || at < 0 || at >= value.stack.length) return null;
    return { stack: value.stack as P[], at };
  } catch {
    return null;
  }
}

export function writeTabHistory(tabId: string, history: TabHistory): void {
  writeSession(tabKey(tabId), JSON.stringify(history));
}

export const readLiveDraft = () => readSession(KEYS.liveDraft) ?? '';
export const writeLiveDraft = (text: string) => writeSession(KEYS.liveDraft, text === '' ? null : text);

// ---- Browser device key and referral -------------------------------------

const BROWSER_KEY_BYTES = 32;
const BROWSER_KEY_PATTERN = /^[A-Za-z0-9_-]{43}$/;

function newBrowserKey(): string {
  const bytes = new Uint8Array(BROWSER_KEY_BYTES);
  crypto.getRandomValues(bytes);
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The browser's device key, moved from its older name or made on first use.
export function browserKey(): string {
  const current = readLocal(KEYS.browserKey);
  if (current !== null && BROWSER_KEY_PATTERN.test(current)) return current;
  const older = readLocal(KEYS.olderBrowserKey);
  const key = older !== null && BROWSER_KEY_PATTERN.test(older) ? older : newBrowserKey();
  writeLocal(KEYS.browserKey, key);
  if (older !== null) writeLocal(KEYS.olderBrowserKey, null);
  return key;
}

export const VIA_VALID_MS = 30 * 86_400_000;

export function readViaSlug(now: number = Date.now()): string | null {
  const value = readLocalJson(KEYS.via, isRecord, {} as Record<string, unknown>);
  if (typeof value.slug !== 'string' || value.slug === '' || typeof value.at !== 'number') return null;
  return now - value.at <= VIA_VALID_MS ? value.slug : null;
}

// ---- Copy of the synced keys to the account -------------------------------

export interface AccountValuesAnswer {
  values?: Record<string, unknown>;
  fresh?: boolean;
  moved?: boolean;
  none?: boolean;
  account?: string;
}

export interface AccountValuesBridge {
  read(): Promise<AccountValuesAnswer>;
  write(account: string, values: Record<string, string | null>, first: boolean): Promise<unknown>;
}

let accountBridge: AccountValuesBridge | null = null;
let writeChain: Promise<void> = Promise.resolve();

export function installAccountValuesBridge(bridge: AccountValuesBridge | null): void {
  accountBridge = bridge;
}

// Settles when every queued account write has finished.
export function pendingAccountWrites(): Promise<void> {
  return writeChain;
}

function pendingByAccount(): Record<string, string[]> {
  const stored = readLocalJson(KEYS.accountPending, isRecord, {});
  const result: Record<string, string[]> = {};
  for (const [account, keys] of Object.entries(stored)) {
    if (Array.isArray(keys)) result[account] = keys.filter((key): key is string => typeof key === 'string');
  }
  return result;
}

function savePending(all: Record<string, string[]>): void {
  for (const account of Object.keys(all)) if (all[account].length === 0) delete all[account];
  writeLocal(KEYS.accountPending, Object.keys(all).length === 0 ? null : JSON.stringify(all));
}

const pendingKeysOf = (account: string) => pendingByAccount()[account] ?? [];

function changePending(account: string, keys: string[], add: boolean): void {
  const all = pendingByAccount();
  const current = new Set(all[account] ?? []);
  for (const key of keys) {
    if (add) current.add(key);
    else current.delete(key);
  }
  all[account] = [...current];
  savePending(all);
}

function queueAccountWrite(account: string, values: Record<string, string | null>, first = false): void {
  const bridge = accountBridge;
  if (!bridge) return;
  const keys = Object.keys(values);
  changePending(account, keys, true);
  writeChain = writeChain.then(async () => {
    try {
      const answer = await bridge.write(account, values, first);
      if (!(isRecord(answer) && answer.ok === false)) changePending(account, keys, false);
    } catch {
      // Kept pending: the next switch to this account sends them again.
    }
  });
}

// The one writer of the synced keys: stores the value and copies a change
// to the account whose values the device holds.
export function writeLocalValue(key: string, value: string | null | undefined): void {
  const next = value ?? null;
  const old = readLocal(key);
  writeLocal(key, next);
  if (!syncedSet.has(key)) return;
  const account = readLocal(KEYS.localAccount);
  if (!account) return;
  if (old === next && !pendingKeysOf(account).includes(key)) return;
  queueAccountWrite(account, { [key]: next });
}

export type SwitchOutcome = 'same' | 'cleared' | 'unknown' | 'moved' | 'moved_loaded' | 'loaded';

// Brings the synced keys in line with an account (the empty text: signed out).
export async function switchAccountValues(account: string): Promise<SwitchOutcome> {
  const local = readLocal(KEYS.localAccount) ?? '';
  if (local === account) {
    const pending = pendingKeysOf(account).filter((key) => syncedSet.has(key));
    if (pending.length > 0) queueAccountWrite(account, Object.fromEntries(pending.map((key) => [key, readLocal(key)])));
    return 'same';
  }
  if (account === '') {
    for (const key of SYNCED_KEYS) writeLocal(key, null);
    writeLocal(KEYS.localAccount, null);
    return 'cleared';
  }
  if (!accountBridge) return 'unknown';
  let answer: AccountValuesAnswer;
  try {
    answer = await accountBridge.read();
  } catch {
    return 'unknown';
  }
  if (!isRecord(answer) || answer.none === true || answer.account !== account) return 'unknown';
  if (answer.moved === true && local === '') {
    queueAccountWrite(account, Object.fromEntries(SYNCED_KEYS.map((key) => [key, readLocal(key)])), true);
    writeLocal(KEYS.localAccount, account);
    return 'moved';
  }
  const values = isRecord(answer.values) ? answer.values : {};
  for (const key of SYNCED_KEYS) {
    const value = values[key];
    writeLocal(key, typeof value === 'string' ? value : null);
  }
  writeLocal(KEYS.localAccount, account);
  if (answer.moved === true) {
    queueAccountWrite(account, {}, true);
    return 'moved_loaded';
  }
  return 'loaded';
}

// ---- Corrector appearance ------------------------------------------------

export type Appearance = ColorMode | 'system';

const appearanceSubscribers = new Set<() => void>();

function readAppearance(): Appearance {
  const text = readLocal(APPEARANCE_KEY);
  return isColorMode(text) ? text : 'system';
}

let appearance: Appearance | null = null;

function currentAppearance(): Appearance {
  if (appearance === null) appearance = readAppearance();
  return appearance;
}

export function setAppearance(next: Appearance): void {
  appearance = next;
  writeLocalValue(APPEARANCE_KEY, next === 'system' ? null : next);
  for (const notify of appearanceSubscribers) notify();
}

function subscribeAppearance(notify: () => void): () => void {
  appearanceSubscribers.add(notify);
  return () => appearanceSubscribers.delete(notify);
}

// [appearance, setter]; while mounted the effective mode is painted on the
// root and follows the system preference under "system".
export function useAppearance(): [Appearance, (next: Appearance) => void] {
  const value = useSyncExternalStore(subscribeAppearance, currentAppearance, currentAppearance);
  useEffect(() => {
    paintColorMode(modeOrSystem(value === 'system' ? null : value));
    if (value !== 'system') return undefined;
    return followSystemPreference((dark) => paintColorMode(dark ? 'dark' : 'light'));
  }, [value]);
  return [value, setAppearance];
}
