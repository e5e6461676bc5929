// The entries of the English edition.
import type { Entry } from '../../../corrector/ideas/model';
import list from './verbetes.json';

const verbetes: Entry[] = list as Entry[];
export default verbetes;
