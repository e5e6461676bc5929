// What the reader takes from the library, the figures and the voice, named
// in one place.
import words from '../../texts/corrector-words';

export { bookAuthorsEntries, bookLook, bookTitle, setLibraryForTests, useBooks, useChapter } from '../library/catalogue';
export { articleOfBlock } from '../library/places';
export { Markup, plainText } from '../library/markup';
export { formulaParts } from '../library/formula';
export { FigureBlock } from '../figures/FigureBlock';
export {
  playChapter,
  playFragment,
  setVoiceInvoke,
  useVoiceState,
  type VoiceState,
} from './voice/voice-reader';
export { StopSwitch, VoicePanel, VoiceStoppedBox } from './voice/VoicePanel';

export const sampleLine = (): string => words.libraryWords.sample;
