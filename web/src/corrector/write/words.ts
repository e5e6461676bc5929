// The keyboard form's messages about keeping a line.
import { currentLocale, wordTableOf } from '../../texts/locales';

export type KeepProblem = 'full' | 'not_kept';

const TEXTS: Record<'en' | 'pt', Record<KeepProblem, string>> = {
  en: {
    full: 'A page holds at most 100 lines.',
    not_kept: "I couldn't save the line. Try again.",
  },
  pt: {
    full: 'Uma página tem no máximo 100 linhas.',
    not_kept: 'Não consegui guardar a linha. Tenta de novo.',
  },
};

const portuguese = (locale: string) => wordTableOf(locale).startsWith('pt');

export function keepProblemText(problem: KeepProblem, locale: string = currentLocale()): string {
  return (portuguese(locale) ? TEXTS.pt : TEXTS.en)[problem];
}

const MARK_TEXTS = {
  en: { right: 'It is right.', given: 'It stays as the starting point for the lines below.' },
  pt: { right: 'Está certa.', given: 'Fica como ponto de partida para as linhas de baixo.' },
};

// The sentence under the typed line for its live mark: a right or given line
// says so; any other mark shows its own note or step name, when it has one.
export function typedMarkText(mark: unknown, locale: string = currentLocale()): string | null {
  if (typeof mark !== 'object' || mark === null) return null;
  const { verdict, carried, note, name } = mark as { verdict?: unknown; carried?: unknown; note?: unknown; name?: unknown };
  const table = portuguese(locale) ? MARK_TEXTS.pt : MARK_TEXTS.en;
  if (verdict === 'ok' && carried !== true) return table.right;
  if (verdict === 'given') return table.given;
  if (typeof note === 'string' && note !== '') return note;
  return typeof name === 'string' && name !== '' ? name : null;
}
