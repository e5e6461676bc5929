import { describe, expect, it } from 'vitest';
import { readArticle } from './article';
import type { HelpContent } from './content-check';
import { SNIPPET_REACH, foldText, searchHelp, snippetAround } from './search';

const article = (id: string, front: string, body: string) => readArticle(`---\n${front}\n---\n${body}\n`, 'comecar', id);

const content: HelpContent = {
  language: 'pt',
  subjects: [],
  articles: [
    article('luz', 'title: Onde há boa luz?', 'Perto da janela.\n\nA câmara gosta de luz de dia.'),
    article('camara', 'title: Como uso a câmara?', 'Abre a câmara e fotografa.'),
    article('conta', 'title: Como entro?\nalso: Câmara escura', 'Com o email.'),
    article('codigo', 'title: Onde está o código?', 'No email. Procura bem.\n\n1. Olha na câmara do lixo.'),
  ],
  asked: [],
  words: { codigo: ['senha'] },
};

const found = (query: string) => searchHelp(content, query)?.map((hit) => [hit.article.id, hit.score]) ?? null;

describe('searching the help', () => {
  it('folds accents, case and repeated spaces', () => {
    expect(foldText('  Câmara   DE  Luz ')).toBe('camara de luz');
  });

  it('scores the title 3, other words and the answer 2, any other sentence 1, ties in the subjects order', () => {
    expect(found('CAMARA')).toEqual([
      ['camara', 3],
      ['conta', 2],
      ['luz', 1],
      ['codigo', 1],
    ]);
    expect(found('janela')).toEqual([['luz', 2]]);
  });

  it('finds an article by a word users call it by', () => {
    expect(found('Senha')).toEqual([['codigo', 3]]);
    // Found by its name or its title, an article shows the start of its answer.
    expect(searchHelp(content, 'senha')![0].snippet).toBe('No email. Procura bem.');
    expect(searchHelp(content, 'boa luz')![0].snippet).toBe('Perto da janela.');
  });

  it('needs two characters: "é" searches nothing', () => {
    expect(searchHelp(content, 'é')).toBeNull();
    expect(searchHelp(content, '  é  ')).toBeNull();
    expect(searchHelp(content, 'zz')).toEqual([]);
  });

  it('cuts snippets at word boundaries, 46 characters at most either side', () => {
    const before = 'uma duas três quatro cinco seis sete oito nove dez onze doze';
    const after = 'treze catorze quinze dezasseis dezassete dezoito dezanove vinte';
    const snippet = snippetAround(`${before} ALVO ${after}`, 'alvo')!;
    expect(snippet).toBe('…cinco seis sete oito nove dez onze doze ALVO treze catorze quinze dezasseis dezassete…');
    const [left, right] = snippet.slice(1, -1).split('ALVO');
    expect(left.length).toBeLessThanOrEqual(SNIPPET_REACH);
    expect(right.length).toBeLessThanOrEqual(SNIPPET_REACH);
    expect(snippetAround('Curta é a Câmara.', 'camara')).toBe('Curta é a Câmara.');
  });
});
