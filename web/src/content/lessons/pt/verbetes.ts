// The entries the lessons point at: persons, places, peoples and objects.
import type { Entry } from '../../../corrector/ideas/model';

export const verbetes: Entry[] = [];
