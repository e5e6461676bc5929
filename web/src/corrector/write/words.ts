// The keyboard form's messages about keeping a line and the typed line's mark.
import type { TextSegments } from '../../math/marked';
import words from '../../texts/corrector-words';
import { currentLocale, wordTableOf } from '../../texts/locales';
import { slipWordsFor } from '../../texts/slips';
import { markingOfCheckedLines, markKind, type MarkKind } from '../marking/record';
import { exerciseRows } from '../marking/rows';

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

// The lines sent for the live check, each with the mark answered for it; the
// typed line is the last.
export type CheckedLines = ReadonlyArray<{ text: string; mark: unknown }>;

// The kind of the typed line's live mark, once it has one.
export function typedMarkKind(checked: CheckedLines | null): MarkKind | null {
  const last = checked?.[checked.length - 1];
  if (!last || typeof last.mark !== 'object' || last.mark === null) return null;
  const line = markingOfCheckedLines(checked).exercises[0]?.lines[checked.length - 1];
  return line ? markKind(line) : null;
}

// The sentence under the typed line for its live mark: a right or given line
// says so (a right one resting on a line left unchecked does not); any other mark shows the note the marked page would give it, or
// else its step name.
export function typedMarkText(checked: CheckedLines | null, learningHelp: boolean, locale: string = currentLocale()): TextSegments | null {
  const last = checked?.[checked.length - 1];
  if (!last || typeof last.mark !== 'object' || last.mark === null) return null;
  const { verdict, carried, restsOn, unsought } = last.mark as { verdict?: unknown; carried?: unknown; restsOn?: unknown; unsought?: unknown };
  const table = portuguese(locale) ? MARK_TEXTS.pt : MARK_TEXTS.en;
  // A line right only against a line left unchecked, or with no other
  // solution looked for, is not said to be right.
  if (verdict === 'ok' && carried !== true && (restsOn === undefined || restsOn === null) && unsought !== true) {
    return [{ text: table.right }];
  }
  if (verdict === 'given') return [{ text: table.given }];
  const marking = markingOfCheckedLines(checked);
  const slips = slipWordsFor(wordTableOf(locale));
  const row = exerciseRows(marking, 0, words.markingWords, slips, learningHelp).rows[checked.length - 1];
  if (row.note) return row.note;
  return row.name ? [{ text: row.name }] : null;
}

// The first sentence of a note: its segments up to the first full stop that
// ends a sentence, mathematics kept whole.
export function firstSentence(parts: TextSegments): TextSegments {
  const out: TextSegments = [];
  for (const part of parts) {
    if (!('text' in part)) {
      out.push(part);
      continue;
    }
    const end = part.text.search(/[.!?](\s|$)/);
    if (end < 0) {
      out.push(part);
      continue;
    }
    out.push({ text: part.text.slice(0, end + 1) });
    return out;
  }
  return out;
}
