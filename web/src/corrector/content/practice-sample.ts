// A small practice catalogue written for Kelvra: a few exercises for some of the
// slips, so that a slip found on the student's pages can be practised. Every
// exercise is our own, with whole-number answers, and is shown labelled as a
// sample. Typed lines are written in the source notation (Portuguese: "sen",
// "tg", ";" between coordinates) and converted for display like any other line.

export interface Bilingual {
  en: string;
  pt: string;
}

export const SAMPLE_LABEL: Bilingual = { en: 'Sample exercise', pt: 'Exercício de exemplo' };

// A 'point' exercise asks to mark its point on axes; a 'line' exercise asks
// to draw the line its typed line is the equation of.
export type ExerciseForm = 'equation' | 'inequality' | 'words' | 'system' | 'triangle' | 'point' | 'line';

// A right triangle ABC-style drawing: the vertex with the right angle, the
// named angle and the vertex it sits at, and the sides as seen from that angle
// (each a number as text, or a letter when it is to be found).
export interface SampleTriangle {
  vertices: [string, string, string];
  right: string;
  angle: { name: string; at: string };
  sides: { opposite: string; adjacent: string; hypotenuse: string };
}

export interface SamplePoint {
  name: string;
  x: number;
  y: number;
}

export interface PracticeExercise {
  id: string;
  slip: string;
  form: ExerciseForm;
  ask: Bilingual;
  // The statement as a typed line (for a triangle, the line it leads to).
  line: string;
  words?: Bilingual;
  system?: string[];
  triangle?: SampleTriangle;
  // Relations read off the triangle, sent with the page.
  facts?: string[];
  point?: SamplePoint;
  // An extra key row for the keyboard.
  keys?: 'trig';
  // The whole answer, as a typed line.
  answer: string;
}

const solveEquation: Bilingual = { en: 'Solve the equation.', pt: 'Resolve a equação.' };
const solveInequality: Bilingual = { en: 'Solve the inequality.', pt: 'Resolve a inequação.' };

const rightTriangle = (opposite: string, adjacent: string, hypotenuse: string): SampleTriangle => ({
  vertices: ['A', 'B', 'C'],
  right: 'C',
  angle: { name: 'α', at: 'A' },
  sides: { opposite, adjacent, hypotenuse },
});

const trigFacts = (t: SampleTriangle): string[] => {
  const { opposite, adjacent, hypotenuse } = t.sides;
  return [`sen α = ${opposite}/${hypotenuse}`, `cos α = ${adjacent}/${hypotenuse}`, `tg α = ${opposite}/${adjacent}`];
};

const triangleExercise = (
  id: string,
  ask: Bilingual,
  triangle: SampleTriangle,
  answer: string,
): PracticeExercise => ({
  id,
  slip: 'trig-swapped',
  form: 'triangle',
  ask,
  line: answer,
  triangle,
  facts: trigFacts(triangle),
  keys: 'trig',
  answer,
});

export const practiceSample: readonly PracticeExercise[] = [
  { id: 'sample-moved-keeps-sign-1', slip: 'moved-keeps-sign', form: 'equation', ask: solveEquation, line: '3x + 5 = 20', answer: 'x = 5' },
  { id: 'sample-moved-keeps-sign-2', slip: 'moved-keeps-sign', form: 'equation', ask: solveEquation, line: '4x - 9 = 2x + 7', answer: 'x = 8' },
  {
    id: 'sample-moved-keeps-sign-3',
    slip: 'moved-keeps-sign',
    form: 'words',
    ask: { en: 'Write an equation and solve it.', pt: 'Escreve uma equação e resolve-a.' },
    words: {
      en: 'I think of a number, add 7 to it and get 19. Which number did I think of?',
      pt: 'Pensei num número, somei-lhe 7 e obtive 19. Em que número pensei?',
    },
    line: 'x + 7 = 19',
    answer: 'x = 12',
  },
  { id: 'sample-term-not-multiplied-1', slip: 'term-not-multiplied', form: 'equation', ask: solveEquation, line: '3(x + 4) = 27', answer: 'x = 5' },
  { id: 'sample-term-not-multiplied-2', slip: 'term-not-multiplied', form: 'equation', ask: solveEquation, line: '2(3x - 1) = 4x + 10', answer: 'x = 6' },
  {
    id: 'sample-term-not-multiplied-3',
    slip: 'term-not-multiplied',
    form: 'system',
    ask: { en: 'Solve the system.', pt: 'Resolve o sistema.' },
    system: ['2(x + y) = 16', 'x - y = 2'],
    line: '2(x + y) = 16',
    answer: 'x = 5 ∧ y = 3',
  },
  { id: 'sample-sign-not-turned-1', slip: 'sign-not-turned', form: 'inequality', ask: solveInequality, line: '-2x > 6', answer: 'x < -3' },
  { id: 'sample-sign-not-turned-2', slip: 'sign-not-turned', form: 'inequality', ask: solveInequality, line: '5 - 3x ≤ 11', answer: 'x ≥ -2' },
  { id: 'sample-sign-not-turned-3', slip: 'sign-not-turned', form: 'inequality', ask: solveInequality, line: '-x/4 ≥ 2', answer: 'x ≤ -8' },
  triangleExercise(
    'sample-trig-swapped-1',
    { en: 'Write the cosine of α as a fraction.', pt: 'Escreve o cosseno de α como fração.' },
    rightTriangle('3', '4', '5'),
    'cos α = 4/5',
  ),
  triangleExercise(
    'sample-trig-swapped-2',
    { en: 'Write the sine of α as a fraction.', pt: 'Escreve o seno de α como fração.' },
    rightTriangle('5', '12', '13'),
    'sen α = 5/13',
  ),
  triangleExercise(
    'sample-trig-swapped-3',
    { en: 'Write the tangent of α as a fraction.', pt: 'Escreve a tangente de α como fração.' },
    rightTriangle('8', '15', '17'),
    'tg α = 8/15',
  ),
  {
    id: 'sample-coordinates-swapped-1',
    slip: 'coordinates-swapped',
    form: 'point',
    ask: { en: 'Mark the point P(3, -2) on the axes.', pt: 'Marca o ponto P(3; -2) no referencial.' },
    point: { name: 'P', x: 3, y: -2 },
    line: 'P(3;-2)',
    answer: 'P(3;-2)',
  },
  {
    id: 'sample-coordinates-swapped-2',
    slip: 'coordinates-swapped',
    form: 'point',
    ask: { en: 'Mark the point Q(-1, 4) on the axes.', pt: 'Marca o ponto Q(-1; 4) no referencial.' },
    point: { name: 'Q', x: -1, y: 4 },
    line: 'Q(-1;4)',
    answer: 'Q(-1;4)',
  },
];

export function sampleExercisesOf(slip: string): PracticeExercise[] {
  return practiceSample.filter((exercise) => exercise.slip === slip);
}

export function sampleExerciseCount(slip: string): number {
  return sampleExercisesOf(slip).length;
}
