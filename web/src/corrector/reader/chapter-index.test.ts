import { describe, expect, it } from 'vitest';
import type { Block, ChapterRecord } from '../library/model';
import { buildChapterIndex, namedHeading, shownAsideBlocks, toolPresets } from './chapter-index';

const b = (id: string, tipo: Block['tipo'], texto: string, more: Partial<Block> = {}): Block => ({ id, tipo, texto, ...more });

const chapter: ChapterRecord = {
  livro: 'b1',
  ficheiro: '08',
  id: 'viii',
  titulo: 'Fractions',
  blocos: [
    b('viii.0', 'title', 'Capítulo VIII. Fractions'),
    b('viii.1.1', 'heading', '1.'),
    b('viii.1.2', 'para', 'A fraction is a quotient.'),
    b('viii.1.3', 'para', 'Nota: this is a note.', { aparte: 'nota' }),
    b('viii.1.4', 'para', 'More of the note.', { aparte: 'nota' }),
    b('viii.1.5', 'subheading', 'Another note', { aparte: 'nota' }),
    b('viii.1.6', 'para', 'Its text.', { aparte: 'nota' }),
    b('viii.1.7', 'para', 'A source.', { aparte: 'fonte' }),
    b('viii.2.1', 'heading', 'Worked examples'),
    b('viii.2.2', 'example', 'Reduce $6/8$.'),
    b('viii.2.3', 'formula', '\\frac{6}{8}'),
    b('viii.2.4', 'formula', '\\frac{3}{4}'),
    b('viii.2.5', 'subheading', 'On the calculator', { aparte: 'como-fazer', ferramenta: 'calculadora' }),
    b('viii.2.6', 'para', 'Press [MATH] and choose Frac.', { aparte: 'como-fazer', ferramenta: 'calculadora' }),
    b('viii.2.7', 'para', 'The ecrã shows 3/4.', { aparte: 'como-fazer', ferramenta: 'calculadora' }),
    b('viii.2.8', 'para', 'Divide both terms by the same number.', { aparte: 'como-fazer', ferramenta: 'calculadora' }),
    b('viii.2.9', 'para', 'Check the sign.', { aparte: 'analise' }),
    b('viii.2.10', 'para', 'Ordinary text.'),
    b('viii.2.11', 'subheading', 'Calculator', { aparte: 'como-fazer', ferramenta: 'calculadora' }),
    b('viii.2.12', 'para', 'Press ENTER, then look at L1.', { aparte: 'como-fazer', ferramenta: 'calculadora' }),
  ],
  margem: { 'viii.2.2': { tenta: { de: 'viii.2.3', ate: 'viii.2.4' } }, 'viii.1.2': { tenta: { de: 'viii.2.4', ate: 'viii.2.3' } } },
  exemplos: [
    {
      bloco: 'viii.2.2',
      ate: 'viii.2.4',
      linhas: [
        { bloco: 'viii.2.3', motor: '6/8', dada: true },
        { bloco: 'viii.2.4', motor: '3/4' },
      ],
    },
  ],
  referencias: [],
};

const index = buildChapterIndex(chapter);
const ids = (blocks: Block[]) => blocks.map((block) => block.id);

describe('chapter index', () => {
  it('breaks a run of one kind at a subheading and keeps the ordinary block before each aside', () => {
    expect(index.apartes.map((aside) => [aside.kind, ids(aside.blocks), aside.after])).toEqual([
      ['nota', ['viii.1.3', 'viii.1.4'], 'viii.1.2'],
      ['nota', ['viii.1.5', 'viii.1.6'], 'viii.1.2'],
      ['fonte', ['viii.1.7'], 'viii.1.2'],
      ['como-fazer', ['viii.2.5', 'viii.2.6', 'viii.2.7', 'viii.2.8'], 'viii.2.4'],
      ['analise', ['viii.2.9'], 'viii.2.4'],
      ['como-fazer', ['viii.2.11', 'viii.2.12'], 'viii.2.10'],
    ]);
    expect(index.asideOf.get('viii.1.6')).toBe(index.apartes[1]);
  });

  it('puts in the margin only asides of margin kinds with something left to show', () => {
    // A calculator aside keeps only the sentence that holds without one; the
    // last shows nothing once its keys are left out, so it is not offered.
    expect(ids(shownAsideBlocks(index.apartes[3]))).toEqual(['viii.2.8']);
    expect(ids(shownAsideBlocks(index.apartes[5]))).toEqual([]);
    expect([...index.notasDeAparte].map(([key, asides]) => [key, asides.map((aside) => ids(aside.blocks)[0])])).toEqual([
      ['viii.1.2', ['viii.1.3', 'viii.1.5']],
      ['viii.2.4', ['viii.2.5', 'viii.2.9']],
    ]);
  });

  it('covers a range in block order and ignores one that runs backwards', () => {
    expect(index.tapados.get('viii.2.2')).toEqual(['viii.2.3', 'viii.2.4']);
    expect(index.tapados.has('viii.1.2')).toBe(false);
    expect(index.tapadoPor.get('viii.2.4')).toBe('viii.2.2');
    expect(index.tapadoPor.has('viii.2.2')).toBe(false);
  });

  it('knows the examples by their first and last blocks and their worked lines', () => {
    expect(index.exemplo.get('viii.2.2')?.ate).toBe('viii.2.4');
    expect(index.fimDe.get('viii.2.4')?.bloco).toBe('viii.2.2');
    expect(index.linhaDe.has('viii.2.3')).toBe(false);
    expect(index.linhaDe.get('viii.2.4')?.line).toBe(1);
  });

  it('gives each block the latest heading outside an aside', () => {
    expect(index.secaoDe.get('viii.0')).toBe('Capítulo VIII. Fractions');
    expect(index.secaoDe.get('viii.1.6')).toBe('1.');
    expect(index.secaoDe.get('viii.2.9')).toBe('Worked examples');
    // A table of contents looks past article headings to the heading that names something.
    expect(namedHeading(chapter, index, 'viii.1.6')).toBe('Capítulo VIII. Fractions');
  });

  it('gathers the presets of a block and of the asides after it, each once', () => {
    const graph = { tipo: 'grafico' as const, funcoes: ['x/2'] };
    const withPresets: ChapterRecord = {
      ...chapter,
      blocos: [
        b('p.1', 'para', 'Draw it.', { abre: graph }),
        b('p.2', 'para', 'Aside.', { aparte: 'nota', abre: { tipo: 'grafico', funcoes: ['x/2'] } }),
        b('p.3', 'para', 'Aside.', { aparte: 'nota', abre: { tipo: 'calcular', expressao: '1/2' } }),
        b('p.4', 'para', 'Ordinary.', { abre: { tipo: 'calcular', expressao: '3/4' } }),
      ],
      margem: {},
      exemplos: [],
    };
    const presets = toolPresets(withPresets, buildChapterIndex(withPresets), 'p.1');
    expect(presets).toEqual([graph, { tipo: 'calcular', expressao: '1/2' }]);
  });
});
