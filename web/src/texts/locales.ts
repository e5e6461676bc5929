// The locale registry and the one choice of locale per page.
import { readLocal, writeLocal } from '../storage/guarded';

export interface LocaleRecord {
  name: string;
  language: string;
  page: string;
  intl: string;
  table: string;
  notation: string;
  languageDefault: boolean;
  regions: readonly string[];
  site?: string;
}

export const LOCALES = {
  'en-US': {
    name: 'English (US)', language: 'en', page: 'en-US', intl: 'en-US', table: 'en', notation: 'en',
    languageDefault: true, regions: [], site: '',
  },
  'en-GB': {
    name: 'English (UK)', language: 'en', page: 'en-GB', intl: 'en-GB', table: 'en-GB', notation: 'en-GB',
    languageDefault: false, regions: ['GB', 'IE', 'AU', 'NZ', 'ZA', 'IN'],
  },
  'fr-FR': {
    name: 'Français', language: 'fr', page: 'fr-FR', intl: 'fr-FR', table: 'fr-FR', notation: 'fr',
    languageDefault: true, regions: [],
  },
  'es-ES': {
    name: 'Español', language: 'es', page: 'es-ES', intl: 'es-ES', table: 'es-ES', notation: 'es',
    languageDefault: true, regions: [],
  },
  'pt-BR': {
    name: 'Português', language: 'pt', page: 'pt', intl: 'pt-PT', table: 'pt-BR', notation: 'pt',
    languageDefault: true, regions: [], site: 'pt',
  },
} as const satisfies Record<string, LocaleRecord>;

export type LocaleId = keyof typeof LOCALES;

export const SOURCE_LANGUAGE = 'pt';
export const SOURCE_NOTATION = 'pt';
export const LOCALE_KEY = 'kelvra-locale';

const DEFAULT_OFFERED: readonly LocaleId[] = ['en-US', 'en-GB', 'pt-BR'];
export const FALLBACK_LOCALES: readonly LocaleId[] = ['en-US', 'pt-BR'];

export function isLocale(value: unknown): value is LocaleId {
  return typeof value === 'string' && Object.prototype.hasOwnProperty.call(LOCALES, value);
}

// The build may narrow the offered locales with a comma-separated list;
// unknown names are ignored and an empty result keeps the default list.
export function offeredFromSetting(setting: string | undefined): readonly LocaleId[] {
  if (!setting) return DEFAULT_OFFERED;
  const chosen = setting.split(',').map((name) => name.trim()).filter(isLocale);
  return chosen.length > 0 ? chosen : DEFAULT_OFFERED;
}

export const offeredLocales: readonly LocaleId[] = offeredFromSetting(import.meta.env.VITE_KELVRA_LOCALES);

export const localeNames: Record<LocaleId, string> = Object.fromEntries(
  Object.entries(LOCALES).map(([id, record]) => [id, record.name]),
) as Record<LocaleId, string>;

let preferred: string[] | null = null;

// The languages the back end reports; they replace the navigator's list when
// at least one is a non-empty text.
export function setPreferredLanguages(list: unknown): void {
  if (!Array.isArray(list)) return;
  const texts = list.filter((entry): entry is string => typeof entry === 'string' && entry.trim() !== '');
  if (texts.length > 0) preferred = texts;
}

function normalise(entry: string): string {
  const trimmed = entry.trim();
  const cut = trimmed.search(/[.@]/);
  return (cut < 0 ? trimmed : trimmed.slice(0, cut)).replace(/_/g, '-');
}

function regionOf(parts: string[]): string | null {
  for (const part of parts.slice(1)) {
    if (/^[A-Za-z]{2}$/.test(part) || /^[0-9]{3}$/.test(part)) return part.toUpperCase();
  }
  return null;
}

export interface LocaleInputs {
  stored: string | null;
  languages: readonly string[];
  offered: readonly LocaleId[];
}

export function chooseLocale({ stored, languages, offered }: LocaleInputs): LocaleId {
  if (isLocale(stored) && offered.includes(stored)) return stored;
  const entries = languages.map(normalise);
  for (const entry of entries) {
    const hit = offered.find((id) => id.toLowerCase() === entry.toLowerCase());
    if (hit) return hit;
  }
  const ids = Object.keys(LOCALES) as LocaleId[];
  for (const entry of entries) {
    const parts = entry.split('-');
    const language = parts[0].toLowerCase();
    const region = regionOf(parts);
    const ofLanguage = ids.filter((id) => LOCALES[id].language === language);
    if (ofLanguage.length === 0) continue;
    const pick =
      (region !== null && ofLanguage.find((id) => (LOCALES[id].regions as readonly string[]).includes(region))) ||
      ofLanguage.find((id) => LOCALES[id].languageDefault) ||
      ofLanguage[0];
    if (offered.includes(pick)) return pick;
  }
  return FALLBACK_LOCALES.find((id) => offered.includes(id)) ?? offered[0] ?? 'en-US';
}

function navigatorLanguages(): string[] {
  if (typeof navigator === 'undefined') return [];
  if (Array.isArray(navigator.languages) && navigator.languages.length > 0) return [...navigator.languages];
  return navigator.language ? [navigator.language] : [];
}

let chosen: LocaleId | null = null;

// The page's locale, chosen on first use and fixed for the page's life.
export function currentLocale(): LocaleId {
  if (chosen === null) {
    chosen = chooseLocale({
      stored: readLocal(LOCALE_KEY),
      languages: preferred ?? navigatorLanguages(),
      offered: offeredLocales,
    });
  }
  return chosen;
}

// Forgets the choice and the handed-over languages (tests).
export function resetLocaleForTesting(): void {
  chosen = null;
  preferred = null;
}

// The caller reloads the page to take the new locale into use.
export function storeLocale(id: LocaleId): void {
  writeLocal(LOCALE_KEY, id);
}

export function intlLocale(id: string = currentLocale()): string {
  return isLocale(id) ? LOCALES[id].intl : LOCALES[FALLBACK_LOCALES[0]].intl;
}

// A number with a fixed count of decimals as the locale writes them ("1.3"
// in English, "1,3" in Portuguese), without digit groups.
export function fixedDecimals(n: number, digits: number, id: string = currentLocale()): string {
  return new Intl.NumberFormat(intlLocale(id), { minimumFractionDigits: digits, maximumFractionDigits: digits, useGrouping: false }).format(n);
}

export function pageLanguage(id: string = currentLocale()): string {
  return isLocale(id) ? LOCALES[id].page : LOCALES[FALLBACK_LOCALES[0]].page;
}

export function wordTableOf(id: string): string {
  return isLocale(id) ? LOCALES[id].table : LOCALES[FALLBACK_LOCALES[0]].table;
}

export function notationOf(id: string): string {
  return isLocale(id) ? LOCALES[id].notation : SOURCE_NOTATION;
}

export const timeZone: string | undefined = (() => {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || undefined;
  } catch {
    return undefined;
  }
})();

export interface CalendarParts {
  year: number;
  month: number;
  day: number;
  hours: number;
  minutes: number;
}

export function calendarParts(seconds: number, zone?: string): CalendarParts {
  const format = new Intl.DateTimeFormat('en-US', {
    timeZone: zone,
    year: 'numeric',
    month: 'numeric',
    day: 'numeric',
    hour: 'numeric',
    minute: 'numeric',
    hourCycle: 'h23',
  });
  const parts: Record<string, number> = {};
  for (const part of format.formatToParts(new Date(seconds * 1000))) {
    if (part.type !== 'literal') parts[part.type] = Number(part.value);
  }
  return {
    year: parts.year,
    month: parts.month - 1,
    day: parts.day,
    hours: parts.hour % 24,
    minutes: parts.minute,
  };
}

const MS_PER_DAY = 86_400_000;

export function daysBetween(from: CalendarParts, to: CalendarParts): number {
  const start = Date.UTC(from.year, from.month, from.day);
  const end = Date.UTC(to.year, to.month, to.day);
  return Math.round((end - start) / MS_PER_DAY);
}
