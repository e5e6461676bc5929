// Words of the corrector's by-hand writing: the strip, the ruled sheet, the
// pen and the reader's answers (English base, European Portuguese).
export const english = {
  eyebrow: 'Your page · written by hand',
  title: 'I check each line when you finish it',
  firstLine: (device: string) =>
    `The first line is the problem as it is given. Each line is read by the reader over the network; the checking is done here, on your ${device}.`,
  readWhenStopped: 'I read when you stop writing.',
  readWhenPenLifted: 'I read when you lift the pen.',
  readWhenFingerLifted: 'I read when you lift your finger.',
  reading: 'Reading…',
  checking: 'Checking…',
  undo: 'Undo',
  clear: 'Clear',
  keyboard: 'Write with the keyboard',
  // The ways into the hand form from home, practice and the keyboard's sheet.
  byHand: 'By hand',
  writeByHand: 'Write by hand',
  axes: 'Axes',
  strip: 'Write a line',
  // An answer for a line not finished yet: "I read", the text, then this.
  read: 'I read',
  carryOn: 'Carry on with the line.',
  notKept: "I couldn't save the line. Try again.",
  failures: {
    unreadable: "I couldn't read this line. Write it again, or use the keyboard.",
    offline: "I couldn't reach the reader. Check the network connection, or use the keyboard, which doesn't need it.",
    // Where the reader's keys go is for the README and the notebook's
    // settings, not a student's screen.
    noReader: (device: string) => `The handwriting reader is not connected on this ${device} yet. The keyboard works without it.`,
    paused: 'Reading handwritten lines is stopped for now. Try later, or use the keyboard.',
    signedOut: 'Enter your account again for the lines to be read. The keyboard works without the reader.',
    outdated: 'This version of Kelvra no longer reads handwritten lines. Update the app; the keyboard works without the reader.',
  },
  lastLine: {
    right: (line: number) => `Line ${line} is right.`,
    wrong: (line: number) => `Line ${line} is wrong.`,
    carried: (line: number) => `Line ${line} is right, but it comes from the mistake.`,
    given: (line: number) => `Line ${line} stays as the starting point.`,
    open: (line: number) => `I didn't check line ${line}.`,
    correctedTo: 'You corrected it to',
    unsure: "I'm not sure of what I read.",
    notIt: "That's not it",
    correctAgain: 'Correct again',
  },
  pen: {
    pen: 'Pen',
    eraser: 'Eraser',
    thickness: { f: 'Fine', m: 'Medium', b: 'Bold' } as Record<string, string>,
    colour: { i: 'Ink', u: 'Blue', g: 'Green', v: 'Violet' } as Record<string, string>,
  },
  sheet: {
    typeHint: 'Type on the sheet: Enter keeps the line',
    rewrite: (line: number) => `Write line ${line} again`,
  },
};

export type HandWords = typeof english;

export const portuguese: HandWords = {
  eyebrow: 'A tua página · escrita à mão',
  title: 'Confiro cada linha quando a acabas',
  firstLine: (device: string) =>
    `A primeira linha é o enunciado, tal como é dado. Cada linha é lida pelo leitor através da rede; a conferência é feita aqui, no teu ${device}.`,
  readWhenStopped: 'Leio quando parares de escrever.',
  readWhenPenLifted: 'Leio quando levantares a caneta.',
  readWhenFingerLifted: 'Leio quando levantares o dedo.',
  reading: 'A ler…',
  checking: 'A conferir…',
  undo: 'Desfazer',
  clear: 'Apagar',
  keyboard: 'Escrever com o teclado',
  byHand: 'À mão',
  writeByHand: 'Escrever à mão',
  axes: 'Referencial',
  strip: 'Escrever uma linha',
  read: 'Li',
  carryOn: 'Continua a linha.',
  notKept: 'Não consegui guardar a linha. Tenta de novo.',
  failures: {
    unreadable: 'Não consegui ler esta linha. Escreve-a de novo, ou usa o teclado.',
    offline: 'Não consegui chegar ao leitor. Vê a ligação à rede, ou usa o teclado, que não precisa dela.',
    noReader: (device: string) => `Falta ligar o leitor de linhas à mão neste ${device}. O teclado funciona sem ele.`,
    paused: 'A leitura de linhas à mão está parada por agora. Tenta mais tarde, ou usa o teclado.',
    signedOut: 'Entra outra vez na tua conta para as linhas serem lidas. O teclado funciona sem leitor.',
    outdated: 'Esta versão da Kelvra já não lê linhas à mão. Atualiza a aplicação; o teclado funciona sem leitor.',
  },
  lastLine: {
    right: (line: number) => `A linha ${line} está certa.`,
    wrong: (line: number) => `A linha ${line} está errada.`,
    carried: (line: number) => `A linha ${line} está certa, mas vem do erro.`,
    given: (line: number) => `A linha ${line} fica como ponto de partida.`,
    open: (line: number) => `Não conferi a linha ${line}.`,
    correctedTo: 'Corrigiste para',
    unsure: 'Não tenho a certeza do que li.',
    notIt: 'Não é isto',
    correctAgain: 'Corrigir de novo',
  },
  pen: {
    pen: 'Caneta',
    eraser: 'Borracha',
    thickness: { f: 'Fina', m: 'Média', b: 'Grossa' },
    colour: { i: 'Tinta', u: 'Azul', g: 'Verde', v: 'Violeta' },
  },
  sheet: {
    typeHint: 'Escreve na folha: Enter guarda a linha',
    rewrite: (line: number) => `Escrever a linha ${line} de novo`,
  },
};
