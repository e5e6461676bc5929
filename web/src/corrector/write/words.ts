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

export function keepProblemText(problem: KeepProblem, locale: string = currentLocale()): string {
  const table = wordTableOf(locale).startsWith('pt') ? TEXTS.pt : TEXTS.en;
  return table[problem];
}
