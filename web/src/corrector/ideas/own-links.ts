// The student's own links on the map, kept as a JSON list in the account's
// synced values: at most one per ordered pair of ideas, and only for a pair
// the map itself links, so every link on the map can be shown.
import { useSyncExternalStore } from 'react';
import { KEYS, readLocalJson, writeLocalValue } from '../../storage/disk';
import { RELATION_KINDS, type Idea, type RelationKind } from './model';

export interface OwnLink {
  de: string;
  para: string;
  tipo: RelationKind;
  // Milliseconds.
  em: number;
}

const isList = (value: unknown): value is unknown[] => Array.isArray(value);

function isOwnLink(value: unknown): value is OwnLink {
  if (typeof value !== 'object' || value === null) return false;
  const { de, para, tipo, em } = value as Record<string, unknown>;
  return typeof de === 'string' && typeof para === 'string' && (RELATION_KINDS as readonly unknown[]).includes(tipo) && typeof em === 'number';
}

// The stored links; entries of the wrong shape are left out.
export function readOwnLinks(): OwnLink[] {
  return readLocalJson(KEYS.map, isList, []).filter(isOwnLink);
}

const listeners = new Set<() => void>();
let snapshot: OwnLink[] | null = null;

function write(list: OwnLink[]): void {
  // A storage that refuses keeps what it had: the guarded writer skips it.
  writeLocalValue(KEYS.map, JSON.stringify(list));
  snapshot = null;
  for (const listener of [...listeners]) listener();
}

export function useOwnLinks(): OwnLink[] {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => (snapshot ??= readOwnLinks()),
  );
}

export const linksTouching = (links: readonly OwnLink[], id: string) => links.filter((link) => link.de === id || link.para === id);

export interface OwnLinkWords {
  savedAgrees: string;
  savedDiffers: string;
  differsClose: string;
  nothingYet: string;
  nothingAnd: string;
  nothingClose: string;
  kindLabel(kind: RelationKind): string;
}

export interface OwnLinkOutcome {
  stored: boolean;
  notice: string;
}

// Adds the link from `from` to `to` when the map links the two ideas (a
// link for the same pair is replaced), and says what came of it.
export function addOwnLink(from: Pick<Idea, 'id' | 'nome' | 'ligacoes'>, to: { id: string; nome: string }, tipo: RelationKind, now: number, w: OwnLinkWords): OwnLinkOutcome {
  const known = from.ligacoes.find((link) => link.outra.id === to.id);
  if (!known) return { stored: false, notice: `${w.nothingYet}${from.nome}${w.nothingAnd}${to.nome}${w.nothingClose}` };
  const kept = readOwnLinks().filter((link) => !(link.de === from.id && link.para === to.id));
  write([...kept, { de: from.id, para: to.id, tipo, em: now }]);
  const notice = known.tipo === tipo ? `${w.savedAgrees}${known.frase}` : `${w.savedDiffers}${w.kindLabel(known.tipo)}${w.differsClose}${known.frase}`;
  return { stored: true, notice };
}
