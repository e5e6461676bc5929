// The entries of the Portuguese edition, each with its recorded voice when
// it has one.
import type { Entry, EntryClip } from '../../../corrector/ideas/model';
import list from './verbetes.json';
import voices from './verbetes.voz.json';

const recorded = voices as Record<string, Record<string, EntryClip[]>>;

const verbetes: Entry[] = (list as Entry[]).map((entry) =>
  Object.hasOwn(recorded, entry.id) ? { ...entry, vozes: recorded[entry.id] } : entry,
);
export default verbetes;
