import type { LessonLibrary } from '../../../corrector/lessons/model';
import verbetes from './verbetes';

const library: LessonLibrary = { caminhos: [], verbetes };
export default library;
