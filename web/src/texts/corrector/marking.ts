// Words of the corrector's marking screens (English base, European Portuguese).
// Values that are mathematics arrive as ready segments ({ math }) and are set
// in place; line numbers arrive as numbers.
import type { TextSegment, TextSegments } from '../../math/marked';
import type { MarkKind } from '../../corrector/home/summaries';
import { counted, plural } from '../plural';

type Seg = TextSegment;

const t = (text: string): Seg => ({ text });

// "a, b and c" (English) or "a, b e c" (Portuguese), as plain text.
const joinWith = (and: string) => (items: readonly string[]): string =>
  items.length <= 1 ? items.join('') : `${items.slice(0, -1).join(', ')} ${and} ${items[items.length - 1]}`;

// The same for segments: each item is a run of segments.
const joinSegments = (and: string) => (items: readonly TextSegments[]): TextSegments => {
  const out: TextSegments = [];
  items.forEach((item, i) => {
    if (i > 0) out.push(t(i === items.length - 1 ? ` ${and} ` : ', '));
    out.push(...item);
  });
  return out;
};

const joinEn = joinWith('and');
const joinPt = joinWith('e');
const segmentsEn = joinSegments('and');
const segmentsPt = joinSegments('e');


export const english = {
  markLabels: {
    given: 'Start of a calculation',
    right: 'Right',
    wrong: 'Wrong',
    carried: 'Right, but from the mistake',
    open: 'Not checked',
  } as Record<MarkKind, string>,
  // A kept line's mark chip that opens why, as read: the line it marks.
  chipName: (line: number, label: string) => `Line ${line}: ${label.toLowerCase()}. Why?`,

  // The eyebrow over the heading.
  yourPage: 'Your page ·',
  exercisesCount: (n: number) => `${n} ${plural(n, 'exercise', 'exercises')}`,
  linesCount: (n: number) => `${n} ${plural(n, 'line', 'lines')}`,
  drawingsCount: (n: number) => `${n} ${plural(n, 'drawing', 'drawings')}`,
  photographed: 'Your page · photographed',
  typedOnKeyboard: 'Your page · typed on the keyboard',
  writtenByHand: 'Your page · written by hand',

  // Titles.
  mistakeStayed: (line: number) => `The mistake stayed on line ${line}.`,
  mistakesOnLine: (line: number) => `There are mistakes on line ${line}.`,
  mistakesOnLines: (lines: number[]) => `There are mistakes on lines ${joinEn(lines.map(String))}.`,
  mistakeAtPoint: (name: string) => `The mistake is at the point ${name}.`,
  mistakeInLine: (name: string) => `The mistake is in the line ${name}.`,
  mistakeInCurve: 'The mistake is in the curve.',
  mistakeOnLine: (line: number) => `The mistake is on line ${line}.`,
  rootLost: (symbol: string, root: string) => `${symbol} = ${root} was lost.`,
  titles: {
    empty: 'I found no lines of mathematics in this photograph.',
    none_checked: "I can't check this page yet.",
    clean: 'I found no mistakes.',
    answer_holds: 'The answer solves the equation.',
    result_holds: 'The result is right.',
    clean_in_part: 'I found no mistakes in what I checked.',
    answer_unchecked: 'The answer was not checked against the problem.',
    answer_unsought: "The answer solves the equation, but I didn't look for other solutions.",
  } as Record<string, string>,
  onlyFirstLine: 'I only have the first line.',
  onlyFirstLineExplained: 'It stays as the starting point. I check from the next line on.',
  atStartOfPage: 'At the start of the page',
  inExercise: (name: string) => `In exercise ${name}`,
  cantCheckStartYet: "I can't check the start of the page yet.",
  cantCheckExerciseYet: (name: string) => `I can't check exercise ${name} yet.`,
  onlyStatements: 'This page has only statements.',
  onlyStatementsExplained: "Choose one and solve it with me: I'll check each line you write.",
  start: 'Start',

  // Explanations under the title.
  emptyExplained: 'One exercise per page and good light help me read.',
  cleanExplained: (steps: number) =>
    steps === 1 ? 'I checked 1 step, and it is right.' : `I checked the ${steps} steps, and they are all right.`,
  holdsExplained: (checked: number, steps: number) =>
    `I checked ${checked} of the ${steps} steps, and ${plural(checked, 'it is right', 'they are right')}.`,
  inPartExplained: (checked: number, from: number, unchecked: number) =>
    `I checked ${counted(checked, 'step', 'steps')}, from line ${from} on, and ${plural(checked, 'it is right', 'they are right')}. ` +
    `I couldn't check line ${unchecked}, so I can't say whether the result is right.`,
  carriedExplained: 'The next steps are right, but they come from that mistake. So the result is wrong.',
  proofDisagrees: (proof: number, line: number) =>
    `Line ${proof} is the check of line ${line}. It doesn't agree, and that is how the slip came to light.`,
  firstLineWrong: 'It is the first line of the page: the mistake is right at the start.',
  linesAboveRight: 'The lines above are right.',
  linesAboveCheckedRight: 'The lines above that I checked are right.',
  mistakeInLastStep: 'The mistake is in the last step.',
  returnedExplained: (line: number, before: number) =>
    `Line ${line} is worth the same as line ${before} again, and from there down it is right.`,
  returnedSystemExplained: (line: number) =>
    `Line ${line} is true again for the solution of the system, and from there down it is right.`,
  startWith: (line: number) => `Start with line ${line}:`,
  // `kept` is the root followed ("x = 2"), `right` the whole answer.
  rootLostExplained: (line: number, kept: Seg, right: Seg): TextSegments => [
    t(`Every step is right, but from line ${line} on only `),
    kept,
    t(' is followed. The answer is '),
    right,
    t('.'),
  ],
  leftUnchecked: (n: number) => `${counted(n, 'line was', 'lines were')} left unchecked.`,

  // The counts under the strip; the first group names the steps in full.
  stripCounts: {
    wrong: (n: number, full: boolean) => (full ? `${n} wrong ${plural(n, 'step', 'steps')}` : `${n} wrong`),
    carried: (n: number, full: boolean) =>
      full ? `${n} ${plural(n, 'step', 'steps')} right, but from the mistake` : `${n} right, but from the mistake`,
    right: (n: number, full: boolean) => (full ? `${n} right ${plural(n, 'step', 'steps')}` : `${n} right`),
    open: (n: number, full: boolean) => (full ? `${n} ${plural(n, 'step', 'steps')} not checked` : `${n} not checked`),
    disagree: (n: number) => counted(n, "check that doesn't agree", "checks that don't agree"),
  },

  // The exercise list.
  exercisesLabel: 'Exercises',
  statement: 'Statement',
  oneMistakeOnLine: (line: number) => `1 mistake, on line ${line}`,
  rootLostShort: (symbol: string, root: string) => `${symbol} = ${root} was lost`,
  mistakesOnLinesShort: (lines: number[]) =>
    lines.length === 1 ? `1 mistake, on line ${lines[0]}` : `${lines.length} mistakes, on lines ${joinEn(lines.map(String))}`,
  noMistakes: 'No mistakes',
  noMistakesInChecked: 'No mistakes in what I checked',
  notCheckedYet: 'Not checked yet',
  stillToCheck: (n: number) => `Still to check: ${n} variables`,

  // Rows.
  lineNumber: (n: number) => `Line ${n}`,
  asideLabel: 'A side calculation',
  step: (label: string) => `Step ${label}`,
  chips: {
    triangle: 'with the triangle',
    problem: 'with the problem',
    caseOf: (line: number) => `one of the cases of line ${line}`,
    withLine: (line: number) => `with line ${line}`,
    corrected: 'corrected by you',
    proof: 'check',
  },
  ruleNames: {
    factorised: 'You factored.',
    expanded: 'You expanded.',
    collected: 'You combined like terms.',
    split: 'You split a term in two.',
  } as Record<string, string>,
  unsure: "I'm not sure of what I read.",
  readAs: (text: Seg, reading: Seg): TextSegments => [t('I read '), text, t(' as '), reading, t('.')],

  // Notes.
  calculationWrong: (member: Seg, expected: Seg): TextSegments => [
    t("The calculation isn't right: "),
    member,
    t(' should give '),
    expected,
    t('.'),
  ],
  solvesEquation: (value: Seg, solves: boolean): TextSegments => [
    value,
    t(solves ? ' solves the equation.' : ' does not solve the equation.'),
  ],
  proofAgrees: 'It is the check of the line above: it agrees.',
  proofDisagreesNote: (gives: Seg, expected: Seg): TextSegments => [
    t("It is the check of the line above: it doesn't agree. It gives "),
    gives,
    t(', not '),
    expected,
    t('.'),
  ],
  proofWrongNote: (gives: Seg): TextSegments => [
    t("It is the check of the line above, but its calculation isn't right: it gives "),
    gives,
    t('.'),
  ],
  disprovedBy: (proof: number) => `The check, on line ${proof}, doesn't agree: this calculation isn't right.`,
  remainderLarge: (remainder: Seg, divisor: Seg): TextSegments => [
    t('The remainder, '),
    remainder,
    t(', is not smaller than the divisor, '),
    divisor,
    t(': '),
    divisor,
    t(' still goes in once more.'),
  ],
  // Values put into a line: each as a formula, with the line it came from.
  putIn: (values: Array<{ value: Seg; from: number | null }>): TextSegments => [
    t('With '),
    ...segmentsEn(values.map(({ value, from }) => (from === null ? [value] : [value, t(` (from line ${from})`)]))),
    t('.'),
  ],
  noValueFor: (symbols: Seg[]): TextSegments => [t("I couldn't work out the value of "), ...segmentsEn(symbols.map((s) => [s])), t('.')],
  differsFromLine: (line: number) => `It doesn't say the same as line ${line}.`,
  // A line of terms that parts from the sequence a line above defines.
  termDiffers: (at: Seg, term: Seg, given: Seg, line: number): TextSegments => [
    t(`It doesn't give the terms of the sequence of line ${line}: at `),
    at,
    t(' the term is '),
    term,
    t(', not '),
    given,
    t('.'),
  ],
  // The value that tells two lines apart: it solves one of them only.
  solvesOnly: (value: Seg, line: number, here: boolean): TextSegments =>
    here
      ? [value, t(` solves this line, but not line ${line}.`)]
      : [value, t(` solves line ${line}, but not this one.`)],
  // The point that tells a line from the system: every letter of it.
  systemPointOnly: (point: Seg[], here: boolean): TextSegments => [
    t('For '),
    ...segmentsEn(point.map((p) => [p])),
    t(here ? ' this line is true, but the system is not.' : ' the system is true, but this line is not.'),
  ],
  // A value a right step brings in where the line it came from has none,
  // left out by the answer.
  excludedRejected: (value: Seg, line: number): TextSegments => [
    value,
    t(` is excluded: line ${line} has no value there. The answer rightly leaves it out.`),
  ],
  differsFromProblem: "It doesn't say the same as the problem.",
  differsFromTriangle: "It doesn't say the same as the triangle.",
  sameAsProblem: 'It says the same as the problem.',
  // A right answer checked by putting its values into an earlier line.
  putIntoLine: (line: number) => `I checked it by putting its values into line ${line}.`,
  // Weighed approximately: how it was checked, which says nothing of whether
  // the values are exact.
  putIntoLineApproximately: (line: number) => `I checked it approximately, by putting its values into line ${line}.`,
  sameAsTriangle: 'It says the same as the triangle.',
  systemEquation: 'An equation of the system.',
  returnsNote: (line: number, wrong: number) =>
    `It has the same value as line ${line}. The mistake on line ${wrong} is left behind.`,
  returnsSystemNote: (wrong: number) =>
    `It is true again for the solution of the system. The mistake on line ${wrong} is left behind.`,
  carriedOne: (wrong: number) => `The step is right, but it comes from the mistake on line ${wrong}.`,
  carriedRun: (first: number, last: number, wrong: number) =>
    `From line ${first} to line ${last} the steps are right, but they come from the mistake on line ${wrong}.`,
  carriedThroughPoint: (name: string) => `The line is drawn well, but it passes through the wrong point ${name}.`,

  // Why an open line was not checked, by the mark's code.
  reasons: {
    general: "I can't check a line written like this yet.",
    degree_unavailable: 'So far I check equations up to degree 12, and up to degree 2 when their solutions may be complex.',
    derivative_unavailable: "I don't take this derivative yet: of |x|, of an angle in degrees, or beyond the third.",
    relation_unavailable: "An equation and an inequality can't be compared. This line stays as the starting point for the ones below.",
    variable_denominator: "I don't check lines with the unknown in a denominator yet.",
    dependent_definition: "I don't check lines with f(x) step by step yet.",
    undefined_expression: 'This line has no value: there is a division by zero.',
    check_unavailable: "I can't compare these two lines yet.",
    sequence_unavailable: "I can't check this line against the sequence above yet.",
    letter_changed: "The letter changed from the line above. I don't compare lines written in different letters.",
    root_unavailable: 'So far I only work out square roots of numbers, and not here.',
    premise_unread: "I didn't compare it: I couldn't check the line above. It stays as the starting point for the ones below.",
    system_without_one_solution: "The first two lines make a system without a single solution. I don't check a system like that yet.",
    too_long: 'This page is too long for me to check to the end.',
    syntax_limit: 'This line is too long for me to check: it has too many terms or levels.',
    check_without_equation: "I didn't find, above, the equation this calculation checks.",
    drawing_off: "I couldn't read this point on the grid.",
    drawing_stroke: "I don't read lines or curves yet.",
    drawing_line_off: "I couldn't read this line on the grid: it passes far from the crossings.",
    drawing_curve: "I don't read curves yet.",
    drawing_curve_off: "I couldn't read this curve on the grid: it passes far from the crossings.",
    drawing_curve_back: 'This curve turns back: it is not the graph of a function.',
    drawing_photo: "I don't read drawings in a photograph yet.",
    value_unavailable: "I can't do the arithmetic of this line yet.",
    needs_context: "I don't check calculations with more than one variable yet.",
    real_value:
      "This line, or the one it comes from, holds a value I can't work out exactly yet (a logarithm, a root or a power), so I couldn't check it. That is my limit: the line may be right or wrong.",
  } as Record<string, string>,
  // What could not be weighed exactly, by the mark's `unweighed.what`.
  unweighedParts: {
    logarithm: 'a logarithm',
    power: 'a power with a letter or a fraction in its exponent',
    root: 'a root of an expression with a letter',
    trigonometric: 'a trigonometric function of a letter',
    function: 'a function',
  } as Record<string, string>,
  // A line left open because a part of it, or of the line it was compared
  // with, could not be weighed exactly: Kelvra's limit, which says nothing
  // of whether the line is right.
  unweighed: (part: string, line: number | null) =>
    line === null
      ? `This line holds ${part}, which I can't work out exactly yet, so I couldn't check it. That is my limit: the line may be right or wrong.`
      : `Line ${line} holds ${part}, which I can't work out exactly yet, so I couldn't compare this line with it. That is my limit: this line may be right or wrong.`,
  // A wrong angle told by the value it gives: cos(π/4) = √2/2, not 1/2.
  angleValue: (call: Seg, wanted: Seg): TextSegments => [call, t(', not '), wanted, t('.')],
  differsFromUnchecked: (line: number) =>
    `It differs from line ${line}, and that line was not checked. So I don't mark it.`,
  // A right answer whose road from the problem passes a line left unchecked.
  restsOnUnchecked: (line: number) => `It follows from line ${line}, which Kelvra could not check.`,
  // After the values put in, when no other solution was looked for.
  othersUnsought: 'Kelvra did not look for other solutions.',
  needsContextNamed: (names: string[]) =>
    `I don't check calculations with more than one variable yet, and this one has ${names.length}: ${joinEn(names)}.`,
  unclosedBracket: "A parenthesis is left open. As it is, I can't check it.",

  // Statements.
  solveWithMe: 'Solve it with me',
  cantSolveYet: "I can't solve this one with you yet.",
  solveFailed: "I couldn't start the page. Try again.",

  // The wide pane.
  seeWholePhotograph: 'See the whole photograph',
};

export const portuguese: Partial<typeof english> = {
  markLabels: {
    given: 'Início de um cálculo',
    right: 'Certo',
    wrong: 'Errado',
    carried: 'Certo, mas vem do erro',
    open: 'Por conferir',
  },
  chipName: (line, label) => `Linha ${line}: ${label.toLowerCase()}. Porquê?`,
  yourPage: 'A tua página ·',
  exercisesCount: (n) => `${n} ${plural(n, 'exercício', 'exercícios')}`,
  linesCount: (n) => `${n} ${plural(n, 'linha', 'linhas')}`,
  drawingsCount: (n) => `${n} ${plural(n, 'desenho', 'desenhos')}`,
  photographed: 'A tua página · fotografada',
  typedOnKeyboard: 'A tua página · escrita no teclado',
  writtenByHand: 'A tua página · escrita à mão',

  mistakeStayed: (line) => `O erro ficou na linha ${line}.`,
  mistakesOnLine: (line) => `Há erros na linha ${line}.`,
  mistakesOnLines: (lines) => `Há erros nas linhas ${joinPt(lines.map(String))}.`,
  mistakeAtPoint: (name) => `O erro está no ponto ${name}.`,
  mistakeInLine: (name) => `O erro está na reta ${name}.`,
  mistakeInCurve: 'O erro está na curva.',
  mistakeOnLine: (line) => `O erro está na linha ${line}.`,
  rootLost: (symbol, root) => `Perdeu-se ${symbol} = ${root}.`,
  titles: {
    empty: 'Não encontrei linhas de matemática nesta fotografia.',
    none_checked: 'Ainda não consigo conferir esta página.',
    clean: 'Não encontrei erros.',
    answer_holds: 'A resposta resolve a equação.',
    result_holds: 'O resultado está certo.',
    clean_in_part: 'Não encontrei erros no que conferi.',
    answer_unchecked: 'A resposta não foi conferida com o problema.',
    answer_unsought: 'A resposta resolve a equação, mas não procurei outras soluções.',
  },
  onlyFirstLine: 'Só tenho a primeira linha.',
  onlyFirstLineExplained: 'Fica como ponto de partida. Confiro a partir da linha seguinte.',
  atStartOfPage: 'No início da página',
  inExercise: (name) => `No exercício ${name}`,
  cantCheckStartYet: 'Ainda não consigo conferir o início da página.',
  cantCheckExerciseYet: (name) => `Ainda não consigo conferir o exercício ${name}.`,
  onlyStatements: 'Só há enunciados nesta página.',
  onlyStatementsExplained: 'Escolhe um e resolve-o comigo: confiro cada linha que escreveres.',
  start: 'Início',

  emptyExplained: 'Um exercício por página e boa luz ajudam-me a ler.',
  cleanExplained: (steps) =>
    steps === 1 ? 'Conferi 1 passo e está certo.' : `Conferi os ${steps} passos e estão todos certos.`,
  holdsExplained: (checked, steps) =>
    `Conferi ${checked} dos ${steps} passos e ${plural(checked, 'está certo', 'estão certos')}.`,
  inPartExplained: (checked, from, unchecked) =>
    `Conferi ${counted(checked, 'passo', 'passos')}, a partir da linha ${from}, e ${plural(checked, 'está certo', 'estão certos')}. ` +
    `Não consegui conferir a linha ${unchecked}, por isso não sei dizer se o resultado está certo.`,
  carriedExplained: 'Os passos seguintes estão certos, mas vêm desse erro. Por isso o resultado está errado.',
  proofDisagrees: (proof, line) =>
    `A linha ${proof} é a prova da linha ${line}. Não confere, e foi assim que o deslize apareceu.`,
  firstLineWrong: 'É a primeira linha da página: o erro está logo no começo.',
  linesAboveRight: 'As linhas de cima estão certas.',
  linesAboveCheckedRight: 'As linhas de cima que conferi estão certas.',
  mistakeInLastStep: 'O erro está no último passo.',
  returnedExplained: (line, before) =>
    `A linha ${line} vale outra vez o mesmo que a linha ${before}, e daí para baixo está certo.`,
  returnedSystemExplained: (line) =>
    `A linha ${line} volta a ser verdadeira para a solução do sistema, e daí para baixo está certo.`,
  startWith: (line) => `Começa pela linha ${line}:`,
  rootLostExplained: (line, kept, right) => [
    t(`Todos os passos estão certos, mas a partir da linha ${line} só se segue `),
    kept,
    t('. A resposta é '),
    right,
    t('.'),
  ],
  leftUnchecked: (n) => `${counted(n, 'linha ficou', 'linhas ficaram')} por conferir.`,

  stripCounts: {
    wrong: (n, full) => (full ? `${n} ${plural(n, 'passo errado', 'passos errados')}` : `${n} ${plural(n, 'errado', 'errados')}`),
    carried: (n, full) =>
      full
        ? `${n} ${plural(n, 'passo certo, mas vem do erro', 'passos certos, mas vêm do erro')}`
        : `${n} ${plural(n, 'certo, mas vem do erro', 'certos, mas vêm do erro')}`,
    right: (n, full) => (full ? `${n} ${plural(n, 'passo certo', 'passos certos')}` : `${n} ${plural(n, 'certo', 'certos')}`),
    open: (n, full) => (full ? `${n} ${plural(n, 'passo', 'passos')} por conferir` : `${n} por conferir`),
    disagree: (n) => counted(n, 'prova que não confere', 'provas que não conferem'),
  },

  exercisesLabel: 'Exercícios',
  statement: 'Enunciado',
  oneMistakeOnLine: (line) => `1 erro, na linha ${line}`,
  rootLostShort: (symbol, root) => `Perdeu-se ${symbol} = ${root}`,
  mistakesOnLinesShort: (lines) =>
    lines.length === 1 ? `1 erro, na linha ${lines[0]}` : `${lines.length} erros, nas linhas ${joinPt(lines.map(String))}`,
  noMistakes: 'Sem erros',
  noMistakesInChecked: 'Sem erros no que conferi',
  notCheckedYet: 'Por conferir',
  stillToCheck: (n) => `Por conferir: ${n} variáveis`,

  lineNumber: (n) => `Linha ${n}`,
  asideLabel: 'Um cálculo à parte',
  step: (label) => `Passo ${label}`,
  chips: {
    triangle: 'com o triângulo',
    problem: 'com o problema',
    caseOf: (line) => `um dos casos da linha ${line}`,
    withLine: (line) => `com a linha ${line}`,
    corrected: 'corrigida por ti',
    proof: 'prova',
  },
  ruleNames: {
    factorised: 'Fatorizaste.',
    expanded: 'Desenvolveste.',
    collected: 'Juntaste termos semelhantes.',
    split: 'Separaste um termo em dois.',
  },
  unsure: 'Não tenho a certeza do que li.',
  readAs: (text, reading) => [t('Li '), text, t(' como '), reading, t('.')],

  calculationWrong: (member, expected) => [t('A conta não está certa: '), member, t(' devia dar '), expected, t('.')],
  solvesEquation: (value, solves) => [value, t(solves ? ' é solução da equação.' : ' não é solução da equação.')],
  proofAgrees: 'É a prova da linha de cima: confere.',
  proofDisagreesNote: (gives, expected) => [
    t('É a prova da linha de cima: não confere. Dá '),
    gives,
    t(', e não '),
    expected,
    t('.'),
  ],
  proofWrongNote: (gives) => [t('É a prova da linha de cima, mas a conta não está certa: dá '), gives, t('.')],
  disprovedBy: (proof) => `A prova, na linha ${proof}, não confere: esta conta não está certa.`,
  remainderLarge: (remainder, divisor) => [
    t('O resto, '),
    remainder,
    t(', não é menor do que o divisor, '),
    divisor,
    t(': o '),
    divisor,
    t(' ainda cabe mais uma vez.'),
  ],
  putIn: (values) => [
    t('Com '),
    ...segmentsPt(values.map(({ value, from }) => (from === null ? [value] : [value, t(` (da linha ${from})`)]))),
    t('.'),
  ],
  noValueFor: (symbols) => [t('Não consegui calcular o valor de '), ...segmentsPt(symbols.map((s) => [s])), t('.')],
  differsFromLine: (line) => `Não diz o mesmo que a linha ${line}.`,
  termDiffers: (at, term, given, line) => [
    t(`Não dá os termos da sucessão da linha ${line}: em `),
    at,
    t(' o termo é '),
    term,
    t(', não '),
    given,
    t('.'),
  ],
  solvesOnly: (value, line, here) =>
    here
      ? [value, t(` é solução desta linha, mas não da linha ${line}.`)]
      : [value, t(` é solução da linha ${line}, mas não desta.`)],
  systemPointOnly: (point, here) => [
    t('Para '),
    ...segmentsPt(point.map((p) => [p])),
    t(here ? ' esta linha é verdadeira, mas o sistema não.' : ' o sistema é verdadeiro, mas esta linha não.'),
  ],
  excludedRejected: (value, line) => [
    value,
    t(` fica excluído: a linha ${line} não tem valor aí. A resposta deixa-o de fora, e bem.`),
  ],
  differsFromProblem: 'Não diz o mesmo que o problema.',
  differsFromTriangle: 'Não diz o mesmo que o triângulo.',
  sameAsProblem: 'Diz o mesmo que o problema.',
  putIntoLine: (line) => `Conferi-a pondo os seus valores na linha ${line}.`,
  putIntoLineApproximately: (line) => `Conferi-a de forma aproximada, pondo os seus valores na linha ${line}.`,
  sameAsTriangle: 'Diz o mesmo que o triângulo.',
  systemEquation: 'Uma equação do sistema.',
  returnsNote: (line, wrong) => `Tem o mesmo valor que a linha ${line}. O erro da linha ${wrong} fica para trás.`,
  returnsSystemNote: (wrong) => `Volta a ser verdadeira para a solução do sistema. O erro da linha ${wrong} fica para trás.`,
  carriedOne: (wrong) => `O passo está certo, mas vem do erro da linha ${wrong}.`,
  carriedRun: (first, last, wrong) =>
    `Da linha ${first} à linha ${last} os passos estão certos, mas vêm do erro da linha ${wrong}.`,
  carriedThroughPoint: (name) => `A reta está bem traçada, mas passa pelo ponto errado ${name}.`,

  reasons: {
    general: 'Ainda não consigo conferir uma linha escrita assim.',
    degree_unavailable: 'Ainda só confiro equações até ao 12.º grau, e até ao 2.º grau quando as soluções podem ser complexas.',
    derivative_unavailable: 'Ainda não calculo esta derivada: de |x|, de um ângulo em graus, ou além da terceira.',
    relation_unavailable: 'Uma equação e uma inequação não se comparam. Esta linha fica como ponto de partida para as de baixo.',
    variable_denominator: 'Ainda não confiro linhas com a incógnita no denominador.',
    dependent_definition: 'Ainda não confiro linhas com f(x) passo a passo.',
    undefined_expression: 'Esta linha não tem valor: há uma divisão por zero.',
    check_unavailable: 'Ainda não consigo comparar estas duas linhas.',
    sequence_unavailable: 'Ainda não consigo conferir esta linha com a sucessão de cima.',
    letter_changed: 'A letra mudou em relação à linha de cima. Não comparo linhas escritas em letras diferentes.',
    root_unavailable: 'Ainda só calculo raízes quadradas de números, e não aqui.',
    premise_unread: 'Não a comparei: não consegui conferir a linha de cima. Fica como ponto de partida para as de baixo.',
    system_without_one_solution: 'As duas primeiras linhas fazem um sistema sem solução. Ainda não confiro um sistema assim.',
    too_long: 'Esta página é comprida de mais para eu conferir até ao fim.',
    syntax_limit: 'Esta linha é comprida de mais para eu conferir: tem termos ou níveis a mais.',
    check_without_equation: 'Não encontrei, acima, a equação que esta conta confere.',
    drawing_off: 'Não consegui ler este ponto na quadrícula.',
    drawing_stroke: 'Ainda não leio retas nem curvas.',
    drawing_line_off: 'Não consegui ler esta reta na quadrícula: passa longe dos cruzamentos.',
    drawing_curve: 'Ainda não leio curvas.',
    drawing_curve_off: 'Não consegui ler esta curva na quadrícula: passa longe dos cruzamentos.',
    drawing_curve_back: 'Esta curva volta para trás: não é o gráfico de uma função.',
    drawing_photo: 'Ainda não leio desenhos numa fotografia.',
    value_unavailable: 'Ainda não consigo fazer as contas desta linha.',
    needs_context: 'Ainda não confiro contas com mais de uma variável.',
    real_value:
      'Esta linha, ou a linha de onde vem, tem um valor que ainda não consigo calcular de forma exata (um logaritmo, uma raiz ou uma potência), por isso não a consegui conferir. É um limite meu: a linha pode estar certa ou errada.',
  },
  unweighedParts: {
    logarithm: 'um logaritmo',
    power: 'uma potência com uma letra ou uma fração no expoente',
    root: 'uma raiz de uma expressão com letras',
    trigonometric: 'uma função trigonométrica de uma letra',
    function: 'uma função',
  },
  unweighed: (part, line) =>
    line === null
      ? `Esta linha tem ${part}, que ainda não consigo calcular de forma exata, por isso não a consegui conferir. É um limite meu: a linha pode estar certa ou errada.`
      : `A linha ${line} tem ${part}, que ainda não consigo calcular de forma exata, por isso não consegui comparar esta linha com ela. É um limite meu: esta linha pode estar certa ou errada.`,
  angleValue: (call, wanted) => [call, t(', e não '), wanted, t('.')],
  differsFromUnchecked: (line) => `É diferente da linha ${line}, e essa linha não foi conferida. Por isso não a marco.`,
  restsOnUnchecked: (line) => `Vem da linha ${line}, que a Kelvra não conseguiu conferir.`,
  othersUnsought: 'A Kelvra não procurou outras soluções.',
  needsContextNamed: (names) => `Ainda não confiro contas com mais de uma variável, e esta tem ${names.length}: ${joinPt(names)}.`,
  unclosedBracket: 'Falta fechar um parêntesis. Assim não a consigo conferir.',

  solveWithMe: 'Resolver comigo',
  cantSolveYet: 'Ainda não consigo resolver isto contigo.',
  solveFailed: 'Não consegui começar a página. Tenta de novo.',

  seeWholePhotograph: 'Ver a fotografia toda',
};

export type MarkingWords = typeof english;
