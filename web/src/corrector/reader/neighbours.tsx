// What the reader takes from the library, the figures and the voice, named
// in one place.
import words from '../../texts/corrector-words';

export { book_authors_entries, book_look, book_title, set_library_for_tests, use_books, use_chapter } from '../library/catalogue';
export { article_of_block } from '../library/places';
export { Markup, plain_text } from '../library/markup';
export { formula_parts } from '../library/formula';
export { FigureBlock } from '../figures/FigureBlock';
export {
  play_chapter,
  play_fragment,
  setVoiceInvoke,
  useVoiceState,
  type VoiceState,
} from './voice/voice-reader';
export { StopSwitch, VoicePanel, VoiceStoppedBox } from './voice/VoicePanel';

export const sample_line = (): string => words.libraryWords.sample;
