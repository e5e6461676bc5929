// What the question panel says when a question gets no answer.
import words from '../../texts/corrector-words';
import { QUESTION_MAX_CHARACTERS } from './context';

export function questionRefusal(refused: unknown): string {
  const t = words.questionPanelWords.refusals;
  switch (refused) {
    case 'closed':
    case 'offline':
    case 'unchecked':
    case 'refused':
      return t[refused];
    case 'size':
      return t.size(QUESTION_MAX_CHARACTERS);
    default:
      return t.general;
  }
}
