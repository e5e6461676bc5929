// What the corrector knows of a newer version: the offer the program's
// updater made and the download's status, read from the commands' answers,
// and the small rules the displays and the notices share.
import type { Notice } from '../notices';

export type UpdateStage = 'none' | 'found' | 'fetching' | 'ready' | 'failed';
// How a version is put in place: the program restarts into it, the system's
// installer takes it, or the platform's store has it.
export type UpdateHow = 'restart' | 'installer' | 'store';
export type UpdateWhy = 'network' | 'signature' | 'install';

export interface UpdateOffer {
  version: string;
  notes: string;
  size: number | null;
  how: UpdateHow;
  store: string | null;
}

export interface UpdateStatus {
  stage: UpdateStage;
  version: string | null;
  received: number;
  total: number | null;
  why: UpdateWhy | null;
  installed: string;
}

export interface UpdateState {
  offer: UpdateOffer | null;
  status: UpdateStatus;
}

export const NO_UPDATE_STATUS: UpdateStatus = { stage: 'none', version: null, received: 0, total: null, why: null, installed: '' };
export const NO_UPDATE: UpdateState = { offer: null, status: NO_UPDATE_STATUS };

// Checked at once, then on this beat; a window shown or focused again checks
// only when the last check is at least this old; a download is followed on
// the short beat.
export const UPDATE_CHECK_EVERY_MS = 30 * 60_000;
export const UPDATE_RECHECK_AFTER_MS = 5 * 60_000;
export const UPDATE_POLL_MS = 500;

const STAGES: readonly UpdateStage[] = ['none', 'found', 'fetching', 'ready', 'failed'];
const HOWS: readonly UpdateHow[] = ['restart', 'installer', 'store'];
const WHYS: readonly UpdateWhy[] = ['network', 'signature', 'install'];

const record = (value: unknown): Record<string, unknown> | null =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
const byteCount = (value: unknown): number | null =>
  typeof value === 'number' && Number.isSafeInteger(value) && value >= 0 ? value : null;
const oneOf = <T extends string>(list: readonly T[], value: unknown): T | null =>
  typeof value === 'string' && (list as readonly string[]).includes(value) ? (value as T) : null;

// An offer needs a version; a member of another shape reads as absent.
export function readUpdateOffer(answer: unknown): UpdateOffer | null {
  const offer = record(answer);
  if (offer === null || typeof offer.version !== 'string' || offer.version.trim() === '') return null;
  return {
    version: offer.version,
    notes: typeof offer.notes === 'string' ? offer.notes.trim() : '',
    size: byteCount(offer.size),
    how: oneOf(HOWS, offer.how) ?? 'restart',
    store: typeof offer.store === 'string' && offer.store !== '' ? offer.store : null,
  };
}

export function readUpdateStatus(answer: unknown): UpdateStatus | null {
  const status = record(answer);
  if (status === null) return null;
  return {
    stage: oneOf(STAGES, status.stage) ?? 'none',
    version: typeof status.version === 'string' ? status.version : null,
    received: byteCount(status.received) ?? 0,
    total: byteCount(status.total),
    why: oneOf(WHYS, status.why),
    installed: typeof status.installed === 'string' ? status.installed : '',
  };
}

// The first three numbers of a version: a leading "v" and anything after
// "+" or "-" do not count, and a missing or unreadable number is 0.
export function versionNumbers(version: string): [number, number, number] {
  const core = version.trim().replace(/^v/i, '').split(/[+-]/, 1)[0];
  const parts = core.split('.');
  const number = (i: number) => (/^\d+$/.test(parts[i] ?? '') ? Number(parts[i]) : 0);
  return [number(0), number(1), number(2)];
}

export function compareVersions(a: string, b: string): number {
  const [x, y] = [versionNumbers(a), versionNumbers(b)];
  for (let i = 0; i < 3; i++) if (x[i] !== y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

// Paragraphs are separated by blank lines; a line break inside one is a space.
export function noteParagraphs(notes: string): string[] {
  return notes
    .replace(/\r\n?/g, '\n')
    .split(/\n[ \t]*\n/)
    .map((paragraph) => paragraph.split('\n').map((line) => line.trim()).filter(Boolean).join(' '))
    .filter((paragraph) => paragraph !== '');
}

// The first sentence of the first paragraph, its stop included; null when
// the notes say nothing.
export function firstSentence(notes: string): string | null {
  const [first] = noteParagraphs(notes);
  if (first === undefined) return null;
  const end = /[.!?…](?=\s|$)/.exec(first);
  return end ? first.slice(0, end.index + 1) : first;
}

// The share received, in whole percent; unknown without a positive total.
export function downloadPercent(status: Pick<UpdateStatus, 'received' | 'total'>): number | null {
  if (status.total === null || status.total <= 0) return null;
  return Math.min(100, Math.max(0, Math.floor((status.received * 100) / status.total)));
}

// What the side column and the dialogs show of an offer the program puts in
// place itself; nothing for the other roads or before anything is found.
export type UpdateDisplay = 'found' | 'fetching' | 'ready' | 'notPassed' | 'notInstalled' | 'notDownloaded';

export function updateDisplay(state: UpdateState): UpdateDisplay | null {
  const { offer, status } = state;
  if (offer === null || offer.how !== 'restart') return null;
  return stageDisplay(status);
}

export function stageDisplay(status: UpdateStatus): UpdateDisplay | null {
  switch (status.stage) {
    case 'none':
      return null;
    case 'failed':
      return status.why === 'signature' ? 'notPassed' : status.why === 'install' ? 'notInstalled' : 'notDownloaded';
    default:
      return status.stage;
  }
}

// The version a display names: the one the status follows, else the offer's.
export const shownVersion = (state: UpdateState): string => state.status.version ?? state.offer?.version ?? '';

const NOTICE_PREFIX = 'update-';

export const updateNoticeId = (version: string): string => `${NOTICE_PREFIX}${version}`;

// The notices of versions the running program already is (or is past).
export function outdatedUpdateNotices(notices: readonly Notice[], installed: string): string[] {
  return notices
    .filter((notice) => notice.kind === 'update' && notice.id.startsWith(NOTICE_PREFIX))
    .filter((notice) => compareVersions(notice.id.slice(NOTICE_PREFIX.length), installed) <= 0)
    .map((notice) => notice.id);
}

// Whether a window shown or focused again should check now.
export const checkDueAgain = (lastCheckAt: number | null, now: number): boolean =>
  lastCheckAt === null || now - lastCheckAt >= UPDATE_RECHECK_AFTER_MS;
