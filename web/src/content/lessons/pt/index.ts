// The Portuguese edition of the path lessons: the paths, each a JSON file
// of its own, and the entries.
import type { LessonLibrary, LessonPath } from '../../../corrector/lessons/model';
import desdeOPrincipio from './algebra-desde-o-principio.json';
import pelosProblemas from './algebra-pelos-problemas.json';
import verbetes from './verbetes';

const library: LessonLibrary = { caminhos: [pelosProblemas, desdeOPrincipio] as LessonPath[], verbetes };
export default library;
