// Encyclopaedic entries: persons, places, peoples, objects, works, words,
// authors and ideas, shown in the entry panel.
export interface Entry {
  id: string;
  titulo: string;
  tipo: string;
  [field: string]: unknown;
}
