// Words of the corrector's write screens (English base, European Portuguese).
export const english = {
  eyebrow: 'Your page · typed on the keyboard',
  title: 'I check as you write',
  lineLabel: (line: number) => `Line ${line} · writing`,
  firstLineHint: 'Write the first line: the problem as it is given.',
  firstLineHintTriangle: 'Write the first line, from the triangle.',
  typingHint: 'You can still correct it here. It goes on the page only when you move on to the next line.',
  numbers: '123',
  letters: 'x y z',
  keys: 'Keys',
  back: 'Delete',
  next: 'Next line',
  keptLines: 'Lines on the page',
  lineNumber: (line: number) => `Line ${line}`,
  removeLine: (line: number) => `Take line ${line} off the page`,
  lineRemoved: (line: number) => `Line ${line} is off the page.`,
  // Said with the removal: the focus stays on the typed line, so the way
  // back is told rather than reached.
  undoHow: 'Tab reaches Undo, or press Ctrl+Z, to put it back.',
  lineBack: (line: number) => `Line ${line} is back on the page.`,
  // The name of the line put back, which takes the focus: its number, its
  // text as typed (formulas and all) and its mark.
  lineNamed: (line: number, text: string, label: string | null) => `Line ${line}: ${text}${label ? `, ${label.toLowerCase()}` : ''}`,
  lineKept: (line: number) => `Line ${line} is on the page.`,
  // A kept line's mark, said once it arrives: the verdict, then the first
  // sentence of why.
  keptMark: (line: number, label: string) => `Line ${line}: ${label.toLowerCase()}.`,
  // The window's title while typing: the way of writing, and the typed
  // line's mark once it has one.
  keyboard: 'Keyboard',
  lineMarked: (line: number, mark: 'given' | 'right' | 'wrong' | 'carried' | 'open') =>
    `Line ${line} ${{ given: 'given', right: 'right', wrong: 'wrong', carried: 'right from a mistake', open: 'not checked' }[mark]}`,
  // The on-screen keys whose face is a sign and not a word. A face with
  // letters in it starts its name, so that a student who says what she sees
  // reaches the key by voice.
  keyNames: {
    '√': 'square root',
    '∨': 'or',
    'xⁿ': 'xⁿ power',
    'a/b': 'a/b fraction',
    'x²': 'x² squared',
  } as Readonly<Record<string, string>>,
  drawing: 'Drawing of the lines',
  openDrawing: 'Open the drawing',
  closeDrawing: 'Close the drawing',
  menu: 'More options',
  seeCorrected: 'See the corrected page',
  deletePage: 'Delete this page',
  notDeleted: "I couldn't delete the page. Try again.",
  // The wide sheet.
  paper: 'The paper is yours',
  margin: "The margin is Kelvra's",
  keyHints: [
    ['Enter', 'next line'],
    ['⌫', 'deletes'],
    ['/', 'fraction'],
    ['^', 'to the power of'],
    ['*', 'times'],
  ] as ReadonlyArray<readonly [string, string]>,
  signs: 'Signs',
  choosePhotograph: 'Choose a photograph',
  sheetFooter: 'Each line goes on the page when you move on to the next.',
};

export const portuguese: Partial<typeof english> = {
  eyebrow: 'A tua página · escrita no teclado',
  title: 'Confiro enquanto escreves',
  lineLabel: (line: number) => `Linha ${line} · a escrever`,
  firstLineHint: 'Escreve a primeira linha: o enunciado.',
  firstLineHintTriangle: 'Escreve a primeira linha, a partir do triângulo.',
  typingHint: 'Ainda a podes corrigir aqui. Só fica na página quando passares à linha seguinte.',
  keys: 'Teclas',
  back: 'Apagar',
  next: 'Linha seguinte',
  keptLines: 'Linhas na página',
  lineNumber: (line: number) => `Linha ${line}`,
  removeLine: (line: number) => `Tirar a linha ${line} da página`,
  lineRemoved: (line: number) => `A linha ${line} saiu da página.`,
  undoHow: 'Com Tab chegas a Desfazer, ou carrega em Ctrl+Z, para a repor.',
  lineBack: (line: number) => `A linha ${line} voltou à página.`,
  lineNamed: (line: number, text: string, label: string | null) => `Linha ${line}: ${text}${label ? `, ${label.toLowerCase()}` : ''}`,
  lineKept: (line: number) => `A linha ${line} ficou na página.`,
  keptMark: (line: number, label: string) => `Linha ${line}: ${label.toLowerCase()}.`,
  keyboard: 'Teclado',
  lineMarked: (line, mark) =>
    `Linha ${line} ${{ given: 'dada', right: 'certa', wrong: 'errada', carried: 'certa a partir de um erro', open: 'por conferir' }[mark]}`,
  keyNames: {
    '√': 'raiz quadrada',
    '∨': 'ou',
    'xⁿ': 'xⁿ potência',
    'a/b': 'a/b fração',
    'x²': 'x² ao quadrado',
  },
  drawing: 'Desenho das linhas',
  openDrawing: 'Abrir o desenho',
  closeDrawing: 'Fechar o desenho',
  menu: 'Mais opções',
  seeCorrected: 'Ver a página corrigida',
  deletePage: 'Apagar esta página',
  notDeleted: 'Não consegui apagar a página. Tenta de novo.',
  paper: 'O papel é teu',
  margin: 'A margem é da Kelvra',
  keyHints: [
    ['Enter', 'linha seguinte'],
    ['⌫', 'apaga'],
    ['/', 'fração'],
    ['^', 'elevado a'],
    ['*', 'vezes'],
  ],
  signs: 'Sinais',
  choosePhotograph: 'Escolher uma fotografia',
  sheetFooter: 'Cada linha fica na página quando passas à seguinte.',
};
