// The map of ideas of this edition: the summary, each idea, each tile and
// the search index, the last three loaded when first asked.
import type { Idea, MapSummary, MapTile, SearchRow } from '../../../corrector/ideas/model';
import { byName } from '../files';
import summary from './resumo.json';

export const resumo = summary as MapSummary;
export const ideias = byName(import.meta.glob<Idea>('./ideias/*.json', { import: 'default' }));
export const mosaicos = byName(import.meta.glob<MapTile>('./mosaicos/*.json', { import: 'default' }));
export const busca = (): Promise<SearchRow[]> => import('./busca.json').then((module) => module.default as SearchRow[]);
