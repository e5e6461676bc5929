import type { LessonLibrary } from '../../../corrector/lessons/model';

const library: LessonLibrary = { caminhos: [], verbetes: [] };
export default library;
