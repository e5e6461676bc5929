// The proposition seen in three books: where each book states it, the
// blocks of each proof step, the phase of the figure each step shows and
// the product's note on it.
export type PropositionBook = 'b44' | 'b30' | 'b33';

export const PROPOSITION_BOOKS: readonly PropositionBook[] = ['b44', 'b30', 'b33'];
export const FIRST_BOOK: PropositionBook = 'b44';

// The figure's phases: the triangle, the base extended (or the parallel
// through A), the parallel, the equal angles marked, the corners together.
export type FigurePhase = 1 | 2 | 3 | 4 | 5;

export interface ProofStep {
  blocks: string[];
  phase: FigurePhase;
  cut?: boolean;
  note: { pt: string; en: string };
}

export interface PropositionSource {
  file: string;
  block: string;
  // Where the parallel is drawn.
  parallelThrough: 'C' | 'A';
  eyebrow: { pt: string; en: string };
  title: { pt: string; en: string };
  steps: ProofStep[];
}

export const PROPOSITION: Record<PropositionBook, PropositionSource> = {
  b44: {
    file: '20',
    block: 'prop31-33.prop32',
    parallelThrough: 'C',
    eyebrow: { pt: 'Livro I · Proposição 32', en: 'Book I · Proposition 32' },
    title: { pt: 'Os ângulos do triângulo', en: 'The angles of a triangle' },
    steps: [
      { blocks: ['prop31-33.prop32.d1'], phase: 2, note: { pt: 'O prolongamento cria o ângulo externo em C.', en: 'Extending the side makes the exterior angle at C.' } },
      { blocks: ['prop31-33.prop32.d2'], phase: 3, note: { pt: 'A paralela vem da proposição anterior.', en: 'The parallel comes from the proposition before.' } },
      { blocks: ['prop31-33.prop32.d3'], phase: 4, note: { pt: 'As paralelas transportam os ângulos de A e de B até C.', en: 'The parallels carry the angles at A and B to C.' } },
      { blocks: ['prop31-33.prop32.d4'], phase: 5, cut: true, note: { pt: 'Os três cantos, juntos, fazem uma linha reta.', en: 'The three corners together make a straight line.' } },
    ],
  },
  b30: {
    file: '05',
    block: 'i-27-34.prop32',
    parallelThrough: 'C',
    eyebrow: { pt: 'Capítulo 5 · Proposição 32', en: 'Chapter 5 · Proposition 32' },
    title: { pt: 'O ângulo de fora', en: 'The angle outside' },
    steps: [
      { blocks: ['i-27-34.prop32.d1'], phase: 2, note: { pt: 'O ângulo de fora aparece ao prolongar a base.', en: 'The angle outside appears when the base is extended.' } },
      { blocks: ['i-27-34.prop32.d2'], phase: 3, note: { pt: 'A paralela parte o ângulo de fora em dois.', en: 'The parallel splits the angle outside in two.' } },
      { blocks: ['i-27-34.prop32.d3'], phase: 4, note: { pt: 'Cada fatia é um dos ângulos de dentro.', en: 'Each slice is one of the angles inside.' } },
      { blocks: ['i-27-34.prop32.d4', 'i-27-34.prop32b'], phase: 5, cut: true, note: { pt: 'Meia volta: 180°.', en: 'Half a turn: 180°.' } },
    ],
  },
  b33: {
    file: '02',
    block: 's1.q13',
    parallelThrough: 'A',
    eyebrow: { pt: 'Capítulo 2 · Teorema 13', en: 'Chapter 2 · Theorem 13' },
    title: { pt: 'A soma dos ângulos internos', en: 'The sum of the interior angles' },
    steps: [
      { blocks: ['s1.q13.d1'], phase: 2, note: { pt: 'Aqui a paralela passa pelo vértice A.', en: 'Here the parallel goes through the vertex A.' } },
      { blocks: ['s1.q13.d2'], phase: 4, note: { pt: 'Ângulos alternos internos: iguais.', en: 'Alternate interior angles: equal.' } },
      { blocks: ['s1.q13.d3'], phase: 5, cut: true, note: { pt: 'Dois retos são 180°.', en: 'Two right angles are 180°.' } },
    ],
  },
};

export const isPropositionBook = (value: unknown): value is PropositionBook => PROPOSITION_BOOKS.includes(value as PropositionBook);

// A block's text as the proof shows it, without a leading "^".
export const proofText = (text: string) => text.replace(/^\^/, '');
