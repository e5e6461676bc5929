// The English edition of the sample library: a chapter or two of each book,
// written for this version.
import type { BookRecord, TaughtPassage } from '../../../corrector/library/model';
import { chapterLoaders, chapterEntry as entry } from '../chapters';

export const livros: BookRecord[] = [
  {
    id: 'b28',
    titulo: 'Algebra Step by Step',
    original: 'Álgebra passo a passo',
    autores: ['Marta Quintela'],
    traducao: '',
    licenca: null,
    atribuicao: null,
    credito: null,
    capitulos: [
      entry('08', 'viii', 'VIII', 'Simple equations', {
        artigos: ['12', '13'],
        titulos: [
          ['viii.12.0', '12', 'When two quantities are equal and we do the same thing to both, they stay equal.'],
          ['viii.13.0', '13', 'Example 1. Solve 3x + 5 = 20.'],
        ],
        vivo: true,
        margem: true,
      }),
      entry('09', 'ix', 'IX', 'Problems with equations', { artigos: ['17', '17'], titulos: [['ix.17.0', '17', 'A problem tells a story with numbers.']] }),
      entry('17m', 'xvii-m', 'XVII-M', 'Figures to explore', { margem: true }),
    ],
    vivo: 'viii',
  },
  {
    id: 'b44',
    titulo: 'Lines and Triangles, the Old Way',
    original: 'Linhas e triângulos',
    autores: ['Rui Amaral'],
    traducao: '',
    licenca: null,
    atribuicao: null,
    credito: null,
    capitulos: [entry('01', 'def', '1', 'Definitions and common notions'), entry('20', 'prop31-33', '20', 'Propositions 31 to 33')],
    vivo: null,
  },
  {
    id: 'b30',
    titulo: 'Geometry in Colour',
    original: 'Geometria a cores',
    autores: ['Helena Vaz'],
    traducao: '',
    licenca: null,
    atribuicao: null,
    credito: null,
    capitulos: [entry('01', 'i-1-5', '1', 'First constructions'), entry('05', 'i-27-34', '5', 'Parallels and triangles')],
    vivo: null,
  },
  {
    id: 'b33',
    titulo: 'A Short Course in Plane Geometry',
    original: 'Um curso breve de geometria',
    autores: ['Tomás Pires', 'Inês Lobo'],
    traducao: '',
    licenca: null,
    atribuicao: null,
    credito: null,
    capitulos: [entry('01', 's0', '1', 'Lines and angles'), entry('02', 's1', '2', 'Triangles')],
    vivo: null,
  },
  {
    id: 'b59',
    titulo: 'Counting, Linking and Proving',
    original: 'Contar, ligar e provar',
    autores: ['Clara Nunes'],
    traducao: '',
    licenca: 'Creative Commons Attribution-ShareAlike 4.0 (CC BY-SA 4.0).',
    atribuicao: 'Sample text by Clara Nunes, under the CC BY-SA 4.0 licence.',
    credito: 'Written by the Kelvra team as an example of an open book: it may be copied, adapted and shared, saying where it came from.',
    capitulos: [entry('01', 'cont', '1', 'Counting')],
    vivo: null,
  },
];

export const capitulos = chapterLoaders(
  livros,
  import.meta.glob(['./*/*.json', '!./*/*.voz.json'], { import: 'default' }),
  import.meta.glob('./*/*.voz.json', { import: 'default' }),
);

export const aprendido: Record<string, TaughtPassage[]> = {
  equacoes: [{ livro: 'b28', capitulo: '08', bloco: 'viii.0.2' }],
  'equacoes/fazer-o-mesmo': [{ livro: 'b28', capitulo: '08', bloco: 'viii.12.1' }],
  'contagem/principio-da-multiplicacao/regra': [{ livro: 'b59', capitulo: '01', bloco: 'cont.1.1' }],
};
