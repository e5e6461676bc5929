// Words of the corrector's line views: the explanation of a wrong line, the
// small steps between two lines with their rule cards, and the reading of a
// line with its correction (English base, European Portuguese).
// Mathematics arrives as ready segments ({ math }); line numbers as numbers.
import type { TextSegment, TextSegments } from '../../math/marked';
import { english as markingEnglish, portuguese as markingPortuguese } from './marking';

type Seg = TextSegment;
const t = (text: string): Seg => ({ text });

export interface RuleCard {
  title: string;
  sentence: string;
  // "Why you can" for a move the student may make, "Why" for a fact.
  whyYouCan: boolean;
  why: string;
  caution: string;
  // Whether the steps may be written on the board.
  watch: boolean;
}

const card = (title: string, sentence: string, why: string, caution: string, whyYouCan = true, watch = true): RuleCard => ({
  title,
  sentence,
  whyYouCan,
  why,
  caution,
  watch,
});

const englishCards: Record<string, RuleCard> = {
  'common-factor': card(
    'Taking out a common factor',
    'When every term shares a factor, write that factor once outside a bracket and what is left of each term inside.',
    'Multiplying the bracket back out gives every term again: that is the distributive property read backwards.',
    'Every term must keep something inside the bracket: a term equal to the factor leaves 1, not nothing.',
  ),
  'common-bracket': card(
    'Taking out a common bracket',
    'When the same bracket multiplies every term, it can be written once, times the sum of what multiplied it.',
    'A bracket is a number like any other: the common factor rule holds for it too.',
    'The bracket must be exactly the same in every term, signs included.',
  ),
  'difference-of-squares': card(
    'A difference of squares',
    'A square minus a square is the product of the sum and the difference of what was squared.',
    'Multiply out (a + b)(a − b): the middle terms cancel and a² − b² is left.',
    'A sum of squares does not factor this way.',
  ),
  'square-of-sum': card(
    'The square of a sum',
    '(a + b)² is a² + 2ab + b²: the square of the first, twice the product, the square of the second.',
    'Write (a + b)² as (a + b)(a + b) and multiply every term by every term.',
    'The middle term 2ab is the one most often forgotten: (a + b)² is not a² + b².',
  ),
  'square-of-difference': card(
    'The square of a difference',
    '(a − b)² is a² − 2ab + b²: the square of the first, minus twice the product, plus the square of the second.',
    'Write (a − b)² as (a − b)(a − b) and multiply every term by every term.',
    'The last term is always positive: (−b)² is b².',
  ),
  'square-sum': card(
    'Recognising the square of a sum',
    'Three terms of the form a² + 2ab + b² are the square (a + b)².',
    'Expanding (a + b)² gives back the three terms.',
    'Check the middle term: it must be exactly twice the product.',
  ),
  'square-difference': card(
    'Recognising the square of a difference',
    'Three terms of the form a² − 2ab + b² are the square (a − b)².',
    'Expanding (a − b)² gives back the three terms.',
    'The middle term must be negative and exactly twice the product.',
  ),
  'two-numbers': card(
    'Two numbers: product and sum',
    'To factor x² + sx + p, look for two numbers whose product is p and whose sum is s.',
    'Multiplying (x + m)(x + n) gives x² + (m + n)x + mn.',
    'Mind the signs: a negative product means the two numbers have opposite signs.',
  ),
  distribute: card(
    'Multiplying out a bracket',
    'A factor in front of a bracket multiplies every term inside it.',
    'This is the distributive property: a(b + c) = ab + ac.',
    'Every term inside must be multiplied, not only the first.',
  ),
  'minus-bracket': card(
    'A minus sign before a bracket',
    'Removing a bracket with a minus in front changes the sign of every term inside.',
    'A minus before the bracket is the same as multiplying it by −1.',
    "Every sign changes, the last term's too.",
  ),
  'like-terms': card(
    'Combining like terms',
    'Terms with the same letters and powers are added by adding their coefficients.',
    'x + x + x is 3x: the coefficients count how many of each term there are.',
    'x and x² are not like terms: they stay apart.',
  ),
  part: card(
    'Working out one part',
    'One part of the line is worked out and the rest is copied as it was.',
    'A part replaced by its value does not change the line.',
    'Copy the rest of the line without changing it.',
    false,
  ),
  priority: card(
    'The order of operations',
    'Brackets first, then powers, then multiplications and divisions, then additions and subtractions, from left to right.',
    'Without an agreed order one calculation could give several results.',
    'A multiplication is done before an addition that stands to its left.',
    false,
  ),
  moved: card(
    'Moving a term to the other side',
    'A term that passes to the other side of an equation changes its sign.',
    'It is the same as adding its opposite to both sides.',
    'Only terms that add may be moved like this; a factor is undone by dividing.',
  ),
  'both-members': card(
    'The same on both sides',
    'Multiplying or dividing both sides by the same number, other than zero, keeps the solutions.',
    'Both sides stay equal when the same thing is done to each.',
    'In an inequality, a negative number turns the sign.',
  ),
  'each-member': card(
    'Each side on its own',
    'Each side can be worked on by itself, as long as its value does not change.',
    'A side replaced by an equal expression keeps the equation true for the same values.',
    'Work out each side completely before comparing them.',
    false,
    false,
  ),
};

const portugueseCards: Record<string, RuleCard> = {
  'common-factor': card(
    'Pôr um fator comum em evidência',
    'Quando todos os termos têm um fator em comum, escreve-se esse fator uma vez fora de um parêntese e o que resta de cada termo dentro.',
    'Desenvolvendo o parêntese voltam todos os termos: é a propriedade distributiva lida ao contrário.',
    'Cada termo deixa alguma coisa dentro do parêntese: um termo igual ao fator deixa 1, não nada.',
  ),
  'common-bracket': card(
    'Pôr um parêntese comum em evidência',
    'Quando o mesmo parêntese multiplica todos os termos, escreve-se uma vez, vezes a soma do que o multiplicava.',
    'Um parêntese é um número como outro qualquer: a regra do fator comum também vale para ele.',
    'O parêntese tem de ser exatamente o mesmo em todos os termos, sinais incluídos.',
  ),
  'difference-of-squares': card(
    'Uma diferença de quadrados',
    'Um quadrado menos um quadrado é o produto da soma pela diferença do que estava ao quadrado.',
    'Desenvolve (a + b)(a − b): os termos do meio anulam-se e fica a² − b².',
    'Uma soma de quadrados não se fatoriza assim.',
  ),
  'square-of-sum': card(
    'O quadrado de uma soma',
    '(a + b)² é a² + 2ab + b²: o quadrado do primeiro, o dobro do produto, o quadrado do segundo.',
    'Escreve (a + b)² como (a + b)(a + b) e multiplica cada termo por cada termo.',
    'O termo do meio, 2ab, é o que mais se esquece: (a + b)² não é a² + b².',
  ),
  'square-of-difference': card(
    'O quadrado de uma diferença',
    '(a − b)² é a² − 2ab + b²: o quadrado do primeiro, menos o dobro do produto, mais o quadrado do segundo.',
    'Escreve (a − b)² como (a − b)(a − b) e multiplica cada termo por cada termo.',
    'O último termo é sempre positivo: (−b)² é b².',
  ),
  'square-sum': card(
    'Reconhecer o quadrado de uma soma',
    'Três termos da forma a² + 2ab + b² são o quadrado (a + b)².',
    'Desenvolvendo (a + b)² voltam os três termos.',
    'Confere o termo do meio: tem de ser exatamente o dobro do produto.',
  ),
  'square-difference': card(
    'Reconhecer o quadrado de uma diferença',
    'Três termos da forma a² − 2ab + b² são o quadrado (a − b)².',
    'Desenvolvendo (a − b)² voltam os três termos.',
    'O termo do meio tem de ser negativo e exatamente o dobro do produto.',
  ),
  'two-numbers': card(
    'Dois números: produto e soma',
    'Para fatorizar x² + sx + p, procuram-se dois números cujo produto é p e cuja soma é s.',
    'Multiplicando (x + m)(x + n) obtém-se x² + (m + n)x + mn.',
    'Cuidado com os sinais: um produto negativo quer dizer que os dois números têm sinais contrários.',
  ),
  distribute: card(
    'Desenvolver um parêntese',
    'Um fator à frente de um parêntese multiplica todos os termos de dentro.',
    'É a propriedade distributiva: a(b + c) = ab + ac.',
    'Todos os termos de dentro são multiplicados, não só o primeiro.',
  ),
  'minus-bracket': card(
    'Um sinal menos antes de um parêntese',
    'Tirar um parêntese com um menos à frente muda o sinal de todos os termos de dentro.',
    'Um menos antes do parêntese é o mesmo que multiplicá-lo por −1.',
    'Todos os sinais mudam, também o do último termo.',
  ),
  'like-terms': card(
    'Juntar termos semelhantes',
    'Termos com as mesmas letras e expoentes somam-se somando os coeficientes.',
    'x + x + x é 3x: os coeficientes contam quantos há de cada termo.',
    'x e x² não são termos semelhantes: ficam separados.',
  ),
  part: card(
    'Calcular uma parte',
    'Calcula-se uma parte da linha e copia-se o resto como estava.',
    'Uma parte trocada pelo seu valor não muda a linha.',
    'Copia o resto da linha sem o mudar.',
    false,
  ),
  priority: card(
    'A ordem das operações',
    'Primeiro os parênteses, depois as potências, depois as multiplicações e divisões, depois as adições e subtrações, da esquerda para a direita.',
    'Sem uma ordem combinada, o mesmo cálculo podia dar vários resultados.',
    'Uma multiplicação faz-se antes de uma adição que esteja à sua esquerda.',
    false,
  ),
  moved: card(
    'Passar um termo para o outro membro',
    'Um termo que passa para o outro membro de uma equação muda de sinal.',
    'É o mesmo que somar o seu simétrico aos dois membros.',
    'Só os termos que somam passam assim; um fator desfaz-se dividindo.',
  ),
  'both-members': card(
    'O mesmo nos dois membros',
    'Multiplicar ou dividir os dois membros pelo mesmo número, diferente de zero, mantém as soluções.',
    'Os dois membros continuam iguais quando se faz o mesmo a cada um.',
    'Numa inequação, um número negativo inverte o sinal.',
  ),
  'each-member': card(
    'Cada membro por si',
    'Cada membro pode ser trabalhado sozinho, desde que o seu valor não mude.',
    'Um membro trocado por uma expressão igual mantém a equação verdadeira para os mesmos valores.',
    'Calcula cada membro por inteiro antes de os comparar.',
    false,
    false,
  ),
};

const englishOrdinals = ['first', 'second', 'third', 'fourth', 'fifth', 'sixth', 'seventh', 'eighth', 'ninth', 'tenth'];
const portugueseOrdinals = ['primeiro', 'segundo', 'terceiro', 'quarto', 'quinto', 'sexto', 'sétimo', 'oitavo', 'nono', 'décimo'];
const englishCounts = ['one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine', 'ten', 'eleven', 'twelve'];
const portugueseCounts = ['um', 'dois', 'três', 'quatro', 'cinco', 'seis', 'sete', 'oito', 'nove', 'dez', 'onze', 'doze'];

const inList = (list: readonly string[], n: number): string =>
  Number.isInteger(n) && n >= 1 && n <= list.length ? list[n - 1] : String(n);

export const english = {
  parts: {
    checked: 'What I checked',
    experiment: 'The experiment',
    shows: 'What it shows',
    rule: 'The rule that failed',
    result: 'Where your result comes from',
    now: 'Now you',
  } as Record<string, string>,
  badge: 'VAR',
  // What the badge stands for, beside it: the check played back, as a
  // referee's replay shows a decision.
  badgeWords: 'My check, played back',
  head: (line: number, against: number | null): string =>
    against === null ? `line ${line}` : `line ${line}, compared with line ${against}`,
  headWithCheck: (line: number, check: number) => `line ${line}, with the check on line ${check}`,
  headAgainst: {
    derivative: (line: number) => `line ${line}, compared with the derivative`,
    problem: (line: number) => `line ${line}, compared with the problem`,
    triangle: (line: number) => `line ${line}, compared with the triangle`,
    system: (line: number) => `line ${line}, compared with the system`,
  },
  whyWrong: (line: number) => `Why line ${line} is wrong`,
  // An open line's reason, opened from its "Not checked" chip.
  whyNotChecked: (line: number) => `Why I didn't check line ${line}`,
  notCompared: "What I couldn't compare",
  whyNot: 'Why',
  // An answer whose values were put into the problem, with no other
  // solution looked for: what was done, and what was not.
  unsoughtTitle: (line: number) => `Line ${line} solves the equation, but I didn't look for other solutions`,
  whyPointWrong: (name: string) => `Why the point ${name} is wrong`,
  whyLineWrong: (name: string) => `Why the line ${name} is wrong`,
  lineLabel: (line: number) => `line ${line}`,

  // The general explanation.
  checkedEquation: (line: number, against: number): TextSegments => [
    t(`Every right step keeps the solutions. I checked whether line ${line} has the same solutions as line ${against}.`),
  ],
  checkedValue: (line: number, against: number, letters: string | null): TextSegments => [
    t(
      `Every right step keeps the value. I checked whether line ${line} has the same value as line ${against}` +
        (letters ? `, whatever the value of ${letters}.` : '.'),
    ),
  ],
  tried: (value: Seg): TextSegments => [t('I tried '), value],
  solutionOf: (line: number): TextSegments => [t(`, which is a solution of line ${line}.`)],
  notSolutionOf: (line: number): TextSegments => [t(` It is not a solution of line ${line}.`)],
  outside: (line: number): TextSegments => [t(`, which lies outside the interval where line ${line} holds.`)],
  excluded: (line: number): TextSegments => [t(`, which is excluded in line ${line}.`)],
  // A value the line keeps and the condition written with the equation
  // leaves out: the condition with the value put in, false.
  conditionFails: (line: number, condition: Seg, at: Seg): TextSegments => [
    t(`, which is a solution of line ${line}, but the condition `),
    condition,
    t(' leaves it out: '),
    at,
    t(' is false.'),
  ],
  membersCompared: (): TextSegments => [t('. Here are the two lines with it put in:')],
  workedOut: (above: Seg, here: Seg): TextSegments => [t('Worked out, the lines give '), above, t(' and '), here, t('.')],
  holdsLabel: { true: 'true', false: 'false' },
  showsEquation: (line: number, against: number): TextSegments => [
    t(`So line ${line} no longer has the same solutions as line ${against}.`),
  ],
  showsValue: (line: number, against: number): TextSegments => [
    t(`So line ${line} doesn't have the same value as line ${against}.`),
  ],
  noRule: "I didn't find the rule that failed.",
  // A wrong angle: the value it gives, as the line's note says it.
  angleValue: markingEnglish.angleValue,
  // A line of terms, checked against the sequence a line above defines.
  checkedTerms: (line: number, against: number): TextSegments => [
    t(`Every right step keeps the sequence. I checked whether the terms line ${line} gives are those of the sequence of line ${against}.`),
  ],
  termTried: (at: Seg, term: Seg, given: Seg, line: number): TextSegments => [
    t('At '),
    at,
    t(' the sequence’s term is '),
    term,
    t(`, but line ${line} gives `),
    given,
    t('.'),
  ],
  showsTerms: (line: number, against: number): TextSegments => [
    t(`So line ${line} doesn't give the terms of the sequence of line ${against}.`),
  ],
  termsNow: (line: number, against: number) =>
    `Work out the term of line ${line} again from the sequence of line ${against}, and write line ${line} again in your notebook.`,
  sameSide: (same: number): TextSegments => {
    const other = same === 1 ? 2 : 1;
    return [
      t(
        `I didn't find the rule that failed, but the ${englishOrdinals[same - 1]} side is the same in both lines: the mistake is on the ${englishOrdinals[other - 1]} side.`,
      ),
    ];
  },
  resultGives: (line: number, result: TextSegments): TextSegments => [
    t(`Line ${line} gives `),
    ...result,
    t(': that is why you reached that result.'),
  ],
  noSolution: 'no solution',
  everyValue: 'every value',
  or: 'or',
  lookAt: (place: Seg, against: number, line: number): TextSegments => [
    t('Look at '),
    place,
    t(`, on line ${against}, and write line ${line} again in your notebook.`),
  ],
  startingFrom: (line: number, against: number) => `Write line ${line} again in your notebook, starting from line ${against}.`,
  redo: (from: number, to: number) => `Redo the working from line ${from} to line ${to} and write line ${to} again in your notebook.`,
  compare: (line: number, against: number) =>
    `Compare line ${line} with line ${against}, part by part, and write line ${line} again in your notebook.`,

  // A later check that disproves the line.
  proofChecked: (line: number, check: number) =>
    `The check on line ${check} is the opposite calculation of line ${line}: done right, it must give the value again.`,
  proofGives: (check: number, gives: Seg | null, expected: Seg | null): TextSegments =>
    gives && expected
      ? [t(`Line ${check} gives `), gives, t(', not '), expected, t('.')]
      : [t(`Line ${check} does not give the value again.`)],
  proofShows: (line: number) => `So the calculation of line ${line} is not right.`,
  proofNow: (line: number) => `Do the calculation of line ${line} again in your notebook, and then the check.`,

  // The other comparisons.
  againstChecked: {
    derivative: 'I worked out the derivative myself and compared it with your line.',
    problem: 'I compared your line with what the problem says.',
    triangle: 'I compared your line with the angle and the sides of the triangle.',
    system: 'I compared your line with the equations of the system.',
  },
  againstNow: {
    derivative: (line: number) => `Work out the derivative again in your notebook, and write line ${line} again.`,
    problem: (line: number) => `Write line ${line} again in your notebook, starting from the problem.`,
    triangle: (line: number) =>
      `Look again at the angle and at the sides of the triangle, and write line ${line} again in your notebook.`,
    system: (line: number) => `Write line ${line} again in your notebook, starting from the system.`,
  },
  againstLabel: {
    derivative: 'The derivative',
    problem: 'The problem',
    triangle: 'The triangle',
    system: 'The system',
  },

  // A line holding a formula.
  headFormula: (line: number) => `line ${line}, compared with the formula`,
  formulaChecked: (kind: string, from: number[]): string => {
    const what = ({ slope: 'the slope', vertex: 'the vertex', axis: 'the axis of symmetry' } as Record<string, string>)[kind] ?? 'the formula';
    const where =
      from.length === 0 ? 'the numbers of the question' : `the numbers of line${from.length > 1 ? 's' : ''} ${from.join(' and ')}`;
    return `I worked out ${what} with its formula, from ${where}, and compared it with your line.`;
  },
  formulaNow: (line: number) => `Write line ${line} again in your notebook, putting the numbers into the formula one by one.`,

  // Explanation view.
  backToPage: 'Back to the page',
  showRight: { line: 'Show the right line', point: 'Show the right point', drawing: 'Show the right drawing' },
  theRightLine: 'The right line',
  fromThere: 'From there down, redo the working from this line.',
  hideRightDrawing: 'Hide the right drawing',
  yourDrawing: 'What you drew',
  theRightDrawing: 'The right drawing',
  practice: (n: number) => `Practice this · ${n}`,
  learnRule: 'Learn this rule',
  notWhatYouWrote: 'Not what you wrote?',
  seeHowIRead: 'See how I read it',
  tabs: { why: 'Why it is wrong', how: 'How to do it' },
  wrongStep: (from: number, to: number) => `Wrong step · from line ${from} to line ${to}`,
  howToDoStep: 'How to do this step',
  verdictCard: 'See the explanation',

  // Step view.
  rightStep: (from: number, to: number) => `Right step · from line ${from} to line ${to}`,
  howToReach: (line: number) => `How to reach line ${line}`,
  notWritten: "The steps you didn't write",
  singleStep: (from: number, to: number) => `From line ${from} to line ${to} is a single step.`,
  smallSteps: (from: number, to: number, count: number) =>
    `Between line ${from} and line ${to} there are ${inList(englishCounts, count)} small steps. You did them in your head.`,
  yourLine: (line: number) => `It is your line ${line}`,
  doCalculation: 'Do this calculation in your notebook before you go on. It is the only one missing.',
  doCalculations: 'Do these calculations in your notebook before you go on. They are the only ones missing.',
  doStep: 'Do this step in your notebook before you go on. It is the only one missing.',
  slipIn: (position: number) => `The slip is in the ${inList(englishOrdinals, position)} small step.`,
  ruleHere: 'The rule, here',
  whyYouCan: 'Why you can',
  why: 'Why',
  checkedCalculations: 'The calculations were checked.',
  openNext: (line: number) => `Got it. Open line ${line}`,
  studyMore: 'Study this more',
  read: 'Read',
  watch: 'Watch',
  board: 'The steps written on the board',
  cards: englishCards,
  does: {
    common: 'Find the common factor',
    'common-bracket': 'Find the common bracket',
    distribute: 'Multiply every term',
    'each-term': 'Take each term',
    collect: 'Gather like terms',
    group: 'Group the terms',
    pairs: 'Look for two numbers',
    'part-with': 'Split the term',
    products: 'Multiply term by term',
    share: 'Share out the factor',
    square: 'Square',
    'square-parts': 'Square each part',
    cancel: 'Cancel',
    left: 'Work out one side',
    right: 'Work out the other side',
    tidy: 'Tidy up',
    add: 'Add to both sides',
    subtract: 'Take from both sides',
    multiply: 'Multiply both sides',
    divide: 'Divide both sides',
    roots: 'Take both square roots',
    factors: 'Make each factor zero',
    each: 'Solve each case',
  } as Record<string, string>,

  // Reading view.
  lineHow: (line: number) => `Line ${line} · how I read it`,
  isThisIt: 'Is this what you wrote?',
  notSure: "I'm not sure of what I read.",
  youCorrected: 'The line you corrected',
  whatYouWrote: 'What you wrote',
  cantShow: "I can't show where this line is in the photograph.",
  noPhotographs: 'This page came from a copy without the photographs.',
  whatIRead: 'What I read',
  asCorrected: 'The line, as you corrected it',
  ledTo: 'What that led to',
  readRight: 'I read it right',
  correctIt: "That's not it: correct it",
  correctAgain: 'Correct again',

  // Correction.
  leadsTo: 'What that leads to',
  save: 'Save',
  saveLine: 'Save the line',
  cancel: 'Cancel',
  showKeys: 'Show the keys',
  closeKeys: 'Close the keys',
  saveFailed: "I couldn't save the correction. Try again.",
  editorLabel: 'The corrected line',

  // Correcting mode of the page.
  correctWhatIRead: 'Correct what I read',
  correctingHint: 'Click the pencil of the line I misread.',
  correctingHintTouch: 'Tap the pencil of the line I misread.',
  done: 'Done',
  pencil: (line: number) => `Correct what I read on line ${line}`,
  seeWhy: 'See why',
  openSteps: (line: number) => `How to reach line ${line}`,
};

export type LinesWords = typeof english;

export const portuguese: LinesWords = {
  parts: {
    checked: 'O que conferi',
    experiment: 'A experiência',
    shows: 'O que mostra',
    rule: 'A regra que falhou',
    result: 'De onde vem o teu resultado',
    now: 'Agora tu',
  },
  badge: 'VAR',
  badgeWords: 'A minha conferência, revista',
  head: (line, against) => (against === null ? `linha ${line}` : `linha ${line}, comparada com a linha ${against}`),
  headWithCheck: (line, check) => `linha ${line}, com a prova da linha ${check}`,
  headAgainst: {
    derivative: (line) => `linha ${line}, comparada com a derivada`,
    problem: (line) => `linha ${line}, comparada com o problema`,
    triangle: (line) => `linha ${line}, comparada com o triângulo`,
    system: (line) => `linha ${line}, comparada com o sistema`,
  },
  whyNotChecked: (line) => `Porque não conferi a linha ${line}`,
  notCompared: 'O que não consegui comparar',
  whyNot: 'Porquê',
  unsoughtTitle: (line) => `A linha ${line} resolve a equação, mas não procurei outras soluções`,
  whyWrong: (line) => `Porque é que a linha ${line} está errada`,
  whyPointWrong: (name) => `Porque é que o ponto ${name} está errado`,
  whyLineWrong: (name) => `Porque é que a reta ${name} está errada`,
  lineLabel: (line) => `linha ${line}`,

  checkedEquation: (line, against) => [
    t(`Cada passo certo mantém as soluções. Conferi se a linha ${line} tem as mesmas soluções que a linha ${against}.`),
  ],
  checkedValue: (line, against, letters) => [
    t(
      `Cada passo certo mantém o valor. Conferi se a linha ${line} tem o mesmo valor que a linha ${against}` +
        (letters ? `, seja qual for o valor de ${letters}.` : '.'),
    ),
  ],
  tried: (value) => [t('Experimentei '), value],
  solutionOf: (line) => [t(`, que é solução da linha ${line}.`)],
  checkedTerms: (line, against) => [
    t(`Cada passo certo mantém a sucessão. Conferi se os termos que a linha ${line} dá são os da sucessão da linha ${against}.`),
  ],
  termTried: (at, term, given, line) => [t('Em '), at, t(' o termo da sucessão é '), term, t(`, mas a linha ${line} dá `), given, t('.')],
  showsTerms: (line, against) => [t(`Então a linha ${line} não dá os termos da sucessão da linha ${against}.`)],
  termsNow: (line, against) =>
    `Calcula de novo o termo da linha ${line} a partir da sucessão da linha ${against}, e escreve a linha ${line} de novo no caderno.`,
  notSolutionOf: (line) => [t(` Não é solução da linha ${line}.`)],
  outside: (line) => [t(`, que fica fora do intervalo onde a linha ${line} vale.`)],
  excluded: (line) => [t(`, que está excluído na linha ${line}.`)],
  conditionFails: (line, condition, at) => [
    t(`, que é solução da linha ${line}, mas a condição `),
    condition,
    t(' exclui-o: '),
    at,
    t(' é falso.'),
  ],
  membersCompared: () => [t('. Estas são as duas linhas com esse valor:')],
  workedOut: (above, here) => [t('Feitas as contas, as linhas dão '), above, t(' e '), here, t('.')],
  holdsLabel: { true: 'verdadeiro', false: 'falso' },
  showsEquation: (line, against) => [t(`Então a linha ${line} já não tem as mesmas soluções que a linha ${against}.`)],
  showsValue: (line, against) => [t(`Então a linha ${line} não tem o mesmo valor que a linha ${against}.`)],
  noRule: 'Não encontrei a regra que falhou.',
  angleValue: markingPortuguese.angleValue ?? markingEnglish.angleValue,
  sameSide: (same) => {
    const other = same === 1 ? 2 : 1;
    return [
      t(
        `Não encontrei a regra que falhou, mas o ${portugueseOrdinals[same - 1]} membro é igual nas duas linhas: o erro está no ${portugueseOrdinals[other - 1]} membro.`,
      ),
    ];
  },
  resultGives: (line, result) => [t(`A linha ${line} dá `), ...result, t(': é por isso que chegaste a esse resultado.')],
  noSolution: 'nenhuma solução',
  everyValue: 'todos os valores',
  or: 'ou',
  lookAt: (place, against, line) => [
    t('Olha para '),
    place,
    t(`, na linha ${against}, e escreve a linha ${line} de novo no caderno.`),
  ],
  startingFrom: (line, against) => `Escreve a linha ${line} de novo no caderno, a partir da linha ${against}.`,
  redo: (from, to) => `Refaz as contas da linha ${from} à linha ${to} e escreve a linha ${to} de novo no caderno.`,
  compare: (line, against) =>
    `Compara a linha ${line} com a linha ${against}, parte a parte, e escreve a linha ${line} de novo no caderno.`,

  proofChecked: (line, check) =>
    `A prova da linha ${check} é a conta contrária da linha ${line}: bem feita, tem de dar o valor outra vez.`,
  proofGives: (check, gives, expected) =>
    gives && expected
      ? [t(`A linha ${check} dá `), gives, t(', não '), expected, t('.')]
      : [t(`A linha ${check} não volta a dar o valor.`)],
  proofShows: (line) => `Então a conta da linha ${line} não está certa.`,
  proofNow: (line) => `Faz de novo a conta da linha ${line} no caderno, e depois a prova.`,

  againstChecked: {
    derivative: 'Calculei eu a derivada e comparei-a com a tua linha.',
    problem: 'Comparei a tua linha com o que o problema diz.',
    triangle: 'Comparei a tua linha com o ângulo e os lados do triângulo.',
    system: 'Comparei a tua linha com as equações do sistema.',
  },
  againstNow: {
    derivative: (line) => `Calcula a derivada de novo no caderno, e escreve a linha ${line} outra vez.`,
    problem: (line) => `Escreve a linha ${line} de novo no caderno, a partir do problema.`,
    triangle: (line) => `Olha de novo para o ângulo e para os lados do triângulo, e escreve a linha ${line} de novo no caderno.`,
    system: (line) => `Escreve a linha ${line} de novo no caderno, a partir do sistema.`,
  },
  againstLabel: {
    derivative: 'A derivada',
    problem: 'O problema',
    triangle: 'O triângulo',
    system: 'O sistema',
  },

  headFormula: (line) => `linha ${line}, comparada com a fórmula`,
  formulaChecked: (kind, from) => {
    const what = ({ slope: 'o declive', vertex: 'o vértice', axis: 'o eixo de simetria' } as Record<string, string>)[kind] ?? 'a fórmula';
    const where =
      from.length === 0
        ? 'dos números do enunciado'
        : from.length === 1
          ? `dos números da linha ${from[0]}`
          : `dos números das linhas ${from.join(' e ')}`;
    return `Calculei ${what} com a sua fórmula, a partir ${where}, e comparei com a tua linha.`;
  },
  formulaNow: (line) => `Escreve a linha ${line} de novo no caderno, pondo os números na fórmula um a um.`,

  backToPage: 'Voltar à página',
  showRight: { line: 'Mostrar a linha certa', point: 'Mostrar o ponto certo', drawing: 'Mostrar o desenho certo' },
  theRightLine: 'A linha certa',
  fromThere: 'Daí para baixo, refaz as contas a partir desta linha.',
  hideRightDrawing: 'Esconder o desenho certo',
  yourDrawing: 'O que desenhaste',
  theRightDrawing: 'O desenho certo',
  practice: (n) => `Praticar isto · ${n}`,
  learnRule: 'Aprender esta regra',
  notWhatYouWrote: 'Não foi isto que escreveste?',
  seeHowIRead: 'Ver como li',
  tabs: { why: 'Porque está errado', how: 'Como se faz' },
  wrongStep: (from, to) => `Passo errado · da linha ${from} para a linha ${to}`,
  howToDoStep: 'Como fazer este passo',
  verdictCard: 'Ver a explicação',

  rightStep: (from, to) => `Passo certo · da linha ${from} para a linha ${to}`,
  howToReach: (line) => `Como chegar à linha ${line}`,
  notWritten: 'Os passos que não escreveste',
  singleStep: (from, to) => `Da linha ${from} para a linha ${to} é um só passo.`,
  smallSteps: (from, to, count) =>
    `Entre a linha ${from} e a linha ${to} há ${inList(portugueseCounts, count)} passos pequenos. Fizeste-os de cabeça.`,
  yourLine: (line) => `É a tua linha ${line}`,
  doCalculation: 'Faz esta conta no caderno antes de continuares. É a única que falta.',
  doCalculations: 'Faz estas contas no caderno antes de continuares. São as únicas que faltam.',
  doStep: 'Faz este passo no caderno antes de continuares. É o único que falta.',
  slipIn: (position) => `O deslize está no ${inList(portugueseOrdinals, position)} passo pequeno.`,
  ruleHere: 'A regra, aqui',
  whyYouCan: 'Porque podes',
  why: 'Porquê',
  checkedCalculations: 'As contas foram conferidas.',
  openNext: (line) => `Percebi. Abrir a linha ${line}`,
  studyMore: 'Estudar mais isto',
  read: 'Ler',
  watch: 'Ver',
  board: 'Os passos escritos no quadro',
  cards: portugueseCards,
  does: {
    common: 'Encontrar o fator comum',
    'common-bracket': 'Encontrar o parêntese comum',
    distribute: 'Multiplicar cada termo',
    'each-term': 'Pegar em cada termo',
    collect: 'Juntar os termos semelhantes',
    group: 'Agrupar os termos',
    pairs: 'Procurar dois números',
    'part-with': 'Separar o termo',
    products: 'Multiplicar termo a termo',
    share: 'Distribuir o fator',
    square: 'Elevar ao quadrado',
    'square-parts': 'Elevar cada parte ao quadrado',
    cancel: 'Simplificar',
    left: 'Calcular um dos membros',
    right: 'Calcular o outro membro',
    tidy: 'Arrumar',
    add: 'Somar aos dois membros',
    subtract: 'Tirar aos dois membros',
    multiply: 'Multiplicar os dois membros',
    divide: 'Dividir os dois membros',
    roots: 'Tirar as duas raízes quadradas',
    factors: 'Igualar cada fator a zero',
    each: 'Resolver cada caso',
  },

  lineHow: (line) => `Linha ${line} · como a li`,
  isThisIt: 'Foi isto que escreveste?',
  notSure: 'Não tenho a certeza do que li.',
  youCorrected: 'A linha que corrigiste',
  whatYouWrote: 'O que escreveste',
  cantShow: 'Não consigo mostrar onde está esta linha na fotografia.',
  noPhotographs: 'Esta página veio de uma cópia sem as fotografias.',
  whatIRead: 'O que li',
  asCorrected: 'A linha, como a corrigiste',
  ledTo: 'A que isso levou',
  readRight: 'Li bem',
  correctIt: 'Não é isso: corrigir',
  correctAgain: 'Corrigir de novo',

  leadsTo: 'A que isso leva',
  save: 'Guardar',
  saveLine: 'Guardar a linha',
  cancel: 'Cancelar',
  showKeys: 'Mostrar as teclas',
  closeKeys: 'Fechar as teclas',
  saveFailed: 'Não consegui guardar a correção. Tenta de novo.',
  editorLabel: 'A linha corrigida',

  correctWhatIRead: 'Corrigir o que li',
  correctingHint: 'Clica no lápis da linha que li mal.',
  correctingHintTouch: 'Toca no lápis da linha que li mal.',
  done: 'Concluir',
  pencil: (line) => `Corrigir o que li na linha ${line}`,
  seeWhy: 'Ver porquê',
  openSteps: (line) => `Como chegar à linha ${line}`,
};
