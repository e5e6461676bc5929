import { currentLocale, notationOf } from '../texts/locales';
import { notationById, type NotationRow } from './rows';

export {
  NOTATION_ROWS,
  SOURCE_ROW,
  SOURCE_ROW_ID,
  notationById,
  countingKind,
  countingLetter,
  FUNCTION_MEANINGS,
  LCM_GCD_NAMES,
  OF_WORDS,
  REMAINDER_WORDS,
} from './rows';
export type { NotationRow, CountingKind, FunctionMeaning } from './rows';
export { tokenizeTyped } from './tokenize';
export type { MathToken, TokenKind } from './tokenize';
export { typedToLatex, flatLatex, lettersOf } from './latex';
export { convertTypedNotation, localizeLatex, localizeNumbers, latexToPlain, hasUnbalancedBrackets } from './convert';
export { spokenLatex, type SpokenWords } from './spoken';

// The row of the page's locale.
export function currentNotation(): NotationRow {
  return notationById(notationOf(currentLocale()));
}
