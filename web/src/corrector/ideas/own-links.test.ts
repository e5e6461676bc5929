// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { KEYS } from '../../storage/disk';
import type { Idea, IdeaLink } from './model';
import { addOwnLink, readOwnLinks } from './own-links';
import { englishMap } from '../../texts/corrector/ideas';

const w = { ...englishMap, kindLabel: englishMap.kind };

const link = (id: string, nome: string, tipo: IdeaLink['tipo'], frase: string): IdeaLink => ({
  tipo,
  outra: { id, nome, curso: 'algebra', grau: 1, lugar: { x: 0, y: 0 } },
  frase,
  mostra: [],
  porque: '',
});

const FROM: Pick<Idea, 'id' | 'nome' | 'ligacoes'> = {
  id: 'fazer',
  nome: 'Doing the same to both sides',
  ligacoes: [link('comuns', 'The common notions', 'é a mesma ideia', 'Equals added to equals.')],
};

describe('own links', () => {
  beforeEach(() => localStorage.clear());

  it('stores nothing for two ideas the map does not link, and says so', () => {
    const outcome = addOwnLink(FROM, { id: 'sinal', nome: 'Signed numbers' }, 'cresce para', 1, w);
    expect(outcome).toEqual({
      stored: false,
      notice: 'There is nothing on the map yet that shows a link between “Doing the same to both sides” and “Signed numbers”. Kelvra keeps the links it can show.',
    });
    expect(localStorage.getItem(KEYS.map)).toBeNull();
  });

  it('keeps one link per pair, the later kind replacing the earlier', () => {
    const to = { id: 'comuns', nome: 'The common notions' };
    expect(addOwnLink(FROM, to, 'é a mesma ideia', 1, w).notice).toBe('Saved on your map. Kelvra sees it that way too: Equals added to equals.');
    expect(addOwnLink(FROM, to, 'cresce para', 2, w).notice).toBe('Saved on your map. For Kelvra it is “It is the same idea”: Equals added to equals.');
    expect(readOwnLinks()).toEqual([{ de: 'fazer', para: 'comuns', tipo: 'cresce para', em: 2 }]);
  });

  it('reads a stored list leaving out entries of the wrong shape', () => {
    localStorage.setItem(KEYS.map, JSON.stringify([{ de: 'a', para: 'b', tipo: 'cresce para', em: 3 }, { de: 'a', para: 'c', tipo: 'nope', em: 1 }, 'x']));
    expect(readOwnLinks()).toEqual([{ de: 'a', para: 'b', tipo: 'cresce para', em: 3 }]);
  });
});
