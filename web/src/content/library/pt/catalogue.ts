// The Portuguese edition of the sample library: written for this version,
// with one chapter of the featured book read aloud.
import type { BookRecord, TaughtPassage } from '../../../corrector/library/model';
import { chapterLoaders, chapterEntry as entry } from '../chapters';

const SAMPLE = 'Amostra escrita para esta versão; os textos são da equipa Kelvra.';

export const livros: BookRecord[] = [
  {
    id: 'b28',
    titulo: 'Álgebra passo a passo: um primeiro curso',
    original: 'Álgebra passo a passo',
    autores: ['Marta Quintela'],
    traducao: SAMPLE,
    licenca: null,
    atribuicao: null,
    credito: null,
    capitulos: [
      entry('01', 'i', 'I', 'Números com sinal', { artigos: ['1', '2'], titulos: [['i.1.0', '1', 'Os números com sinal dizem para que lado se anda.'], ['i.2.0', '2', 'Somar um número negativo é o mesmo que subtrair o seu simétrico.']] }),
      entry('08', 'viii', 'VIII', 'Equações simples', {
        artigos: ['12', '16'],
        titulos: [
          ['viii.12.0', '12', 'Se duas quantidades são iguais e lhes fazemos a mesma coisa, continuam iguais.'],
          ['viii.13.0', '13', 'Uma equação do primeiro grau tem a incógnita só com expoente um.'],
          ['viii.14.0', '14', 'Quando a incógnita aparece dos dois lados, juntamos primeiro os termos com a incógnita.'],
          ['viii.15.0', '15', 'O que aprendeste neste capítulo, artigo a artigo.'],
          ['viii.16.0', '16', 'Problemas que se escrevem como equações.'],
        ],
        vivo: true,
        voz: true,
        margem: true,
      }),
      entry('09', 'ix', 'IX', 'Problemas com equações', { artigos: ['17', '17'], titulos: [['ix.17.0', '17', 'Um problema conta uma história com números.']] }),
      entry('17m', 'xvii-m', 'XVII-M', 'Figuras para explorar', { margem: true }),
      entry('22m', 'xxii', null, 'Revisão: equações e problemas'),
      entry('respostas', 'respostas', null, 'Respostas'),
    ],
    vivo: 'viii',
  },
  {
    id: 'b44',
    titulo: 'Linhas e triângulos, à maneira antiga',
    original: 'Linhas e triângulos',
    autores: ['Rui Amaral'],
    traducao: SAMPLE,
    licenca: null,
    atribuicao: null,
    credito: null,
    capitulos: [
      entry('01', 'def', '1', 'Definições e noções comuns', { artigos: ['1', '2'], titulos: [['def.1.0', '1', 'Um ponto é o que não tem partes.'], ['def.2.0', '2', 'Coisas iguais a uma mesma coisa são iguais entre si.']] }),
      entry('20', 'prop31-33', '20', 'Proposições 31 a 33'),
    ],
    vivo: null,
  },
  {
    id: 'b30',
    titulo: 'Geometria a cores: as primeiras proposições',
    original: 'Geometria a cores',
    autores: ['Helena Vaz'],
    traducao: SAMPLE,
    licenca: null,
    atribuicao: null,
    credito: null,
    capitulos: [entry('01', 'i-1-5', '1', 'Primeiras construções'), entry('05', 'i-27-34', '5', 'Paralelas e triângulos')],
    vivo: null,
  },
  {
    id: 'b33',
    titulo: 'Um curso breve de geometria plana',
    original: 'Um curso breve de geometria',
    autores: ['Tomás Pires', 'Inês Lobo'],
    traducao: SAMPLE,
    licenca: null,
    atribuicao: null,
    credito: null,
    capitulos: [entry('01', 's0', '1', 'Retas e ângulos', { artigos: ['1', '1'], titulos: [['s0.1.0', '1', 'Dois ângulos que somam um ângulo reto chamam-se complementares.']] }), entry('02', 's1', '2', 'Triângulos')],
    vivo: null,
  },
  {
    id: 'b59',
    titulo: 'Contar, ligar e provar: matemática discreta aberta',
    original: 'Contar, ligar e provar',
    autores: ['Clara Nunes'],
    traducao: SAMPLE,
    licenca: 'Creative Commons Atribuição-Partilha nos termos da mesma licença 4.0 (CC BY-SA 4.0).',
    atribuicao: 'Texto de amostra de Clara Nunes, sob a licença CC BY-SA 4.0.',
    credito: 'Escrito pela equipa Kelvra como exemplo de um livro aberto: pode ser copiado, adaptado e partilhado, dizendo de onde veio.',
    capitulos: [
      entry('0', 'pref', null, 'Prefácio'),
      entry('01', 'cont', '1', 'Contar', { artigos: ['1', '1'], titulos: [['cont.1.0', '1', 'Se uma escolha tem m maneiras e outra tem n, as duas juntas têm m · n maneiras.']] }),
      entry('respostas', 'resp', null, 'Respostas'),
    ],
    vivo: null,
  },
];

export const capitulos = chapterLoaders(
  livros,
  import.meta.glob(['./*/*.json', '!./*/*.voz.json'], { import: 'default' }),
  import.meta.glob('./*/*.voz.json', { import: 'default' }),
);

export const aprendido: Record<string, TaughtPassage[]> = {
  equacoes: [{ livro: 'b28', capitulo: '08', bloco: 'viii.0.2', ideias: ['fazer-o-mesmo-aos-dois-lados'] }],
  'equacoes/fazer-o-mesmo': [{ livro: 'b28', capitulo: '08', bloco: 'viii.12.1', cenas: ['a-balanca'] }],
  'algebra/na-pratica/01-equacoes-simples': [
    { livro: 'b28', capitulo: '08', bloco: 'viii.13.2' },
    { livro: 'b28', capitulo: '08', bloco: 'viii.14.2' },
  ],
  'contagem/principio-da-multiplicacao': [{ livro: 'b59', capitulo: '01', bloco: 'cont.1.1' }],
};
