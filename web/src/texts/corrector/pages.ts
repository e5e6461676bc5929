// Words of the corrector's pages screens (English base, European Portuguese).
import { counted } from '../plural';

const englishReasons = {
  paused: ['Reading photographs is stopped for now.', 'Try again later. Until then, you can write the page with the keyboard.'],
  signedOut: ['Enter your account again.', 'Then try reading the page again.'],
  outdated: ['This version of Kelvra no longer reads photographs.', 'Update the app and try again.'],
  refused: ["The reader couldn't read this photograph.", 'Try with more light and the whole page in view.'],
  network: ["I couldn't reach the reader.", 'Check the network connection and try again.'],
};

export const english = {
  host: {
    loading: 'Opening the page…',
    missing: 'This page is no longer here.',
    toToday: 'Go to Today',
  },
  reading: {
    saved: 'The photograph is saved',
    title: 'Reading your page.',
    reading: 'Reading the photograph. It may take a few seconds.',
    checking: 'I have read the photograph. Now I am checking every step.',
    lineCount: (lines: number) => `Your page · ${counted(lines, 'line', 'lines')}`,
    checkingTitle: 'Checking each line',
    lineOf: (line: number, lines: number) => `Line ${line} of ${lines}`,
    checkingLine: 'checking',
    waiting: 'waiting',
    footnote: (device: string) =>
      `Each line is compared with the one above it, here on your ${device}. Checking needs no network.`,
    cancel: 'Cancel',
    cancelAndBack: 'Cancel and go back to the start',
  },
  unread: {
    saved: 'The photograph is saved',
    title: 'I have not read this page yet.',
    readPage: 'Read the page',
    tryAgain: 'Try again',
    photograph: 'The photograph of the page',
    reasons: englishReasons as Record<string, readonly string[]>,
    // Where the reader's keys go is for the README and the notebook's
    // settings, not a student's screen.
    key: (device: string) => [`The photograph reader is not connected on this ${device} yet.`, 'You can write the page with the keyboard, which works without it.'],
    // Signed in, photographs are read at the account's service: it is what
    // has no reader, not this device.
    serviceKey: ["Your account's service is not reading photographs yet.", 'Until it does, you can write the page with the keyboard.'] as readonly string[],
  },
  menu: {
    more: 'More options',
    keepWriting: 'Keep writing',
    photographAgain: 'Photograph it again',
    chooseAnother: 'Choose another photograph',
    delete: 'Delete this page',
    learningHelp: 'Help for learning',
  },
  deletion: {
    title: 'Delete this page?',
    photographed: 'The photograph, the reading and the marks leave Kelvra.',
    fileStays: 'The file you chose stays where it was.',
    phoneCopyStays: "A copy among your phone's photos stays there.",
    cannotUndo: 'This cannot be undone.',
    written: 'The lines and the marks of this page leave Kelvra. This cannot be undone.',
    confirm: 'Delete',
    cancel: 'Cancel',
    busy: 'This page is being read. Wait for it to finish and try again.',
    failed: "I couldn't delete it. Try again.",
    deleted: 'The page is deleted.',
  },
  images: {
    leftOut: 'This page came from a copy without the photographs.',
    viewerHint: (phone: boolean): string =>
      phone ? 'Spread two fingers to look closer. Tap twice to go back.' : 'Double-click to look closer, and again to go back.',
    closeViewer: 'Close the photograph',
    photograph: 'The photograph of your page',
    openViewer: 'See the whole photograph',
    // The frame's name begins with what is seen on it: the numbers of the
    // ringed lines.
    ringed: (numbers: readonly number[]) => `${numbers.join(' ')}: ${numbers.length === 1 ? 'the line' : 'the lines'} ringed on the photograph of your page`,
  },
};

export const portuguese: Partial<typeof english> = {
  host: {
    loading: 'A abrir a página…',
    missing: 'Esta página já não está aqui.',
    toToday: 'Ir para Hoje',
  },
  reading: {
    saved: 'A fotografia ficou guardada',
    title: 'A ler a tua página.',
    reading: 'A ler a fotografia. Pode demorar alguns segundos.',
    checking: 'Já li a fotografia. Estou a conferir cada passo.',
    lineCount: (lines: number) => `A tua página · ${counted(lines, 'linha', 'linhas')}`,
    checkingTitle: 'A conferir cada linha',
    lineOf: (line: number, lines: number) => `Linha ${line} de ${lines}`,
    checkingLine: 'a conferir',
    waiting: 'à espera',
    footnote: (device: string) =>
      `Cada linha é comparada com a de cima, aqui no teu ${device}. Para conferir não é precisa rede.`,
    cancel: 'Cancelar',
    cancelAndBack: 'Cancelar e voltar ao início',
  },
  unread: {
    saved: 'A fotografia ficou guardada',
    title: 'Ainda não li esta página.',
    readPage: 'Ler a página',
    tryAgain: 'Tentar de novo',
    photograph: 'A fotografia da página',
    reasons: {
      paused: [
        'A leitura de fotografias está parada por agora.',
        'Tenta outra vez mais tarde. Até lá, podes escrever a página com o teclado.',
      ],
      signedOut: ['Entra outra vez na tua conta.', 'Depois, tenta ler a página de novo.'],
      outdated: ['Esta versão da Kelvra já não lê fotografias.', 'Atualiza a aplicação e tenta de novo.'],
      refused: ['O leitor não conseguiu ler esta fotografia.', 'Tenta com mais luz e a página inteira.'],
      network: ['Não consegui chegar ao leitor.', 'Vê a ligação à rede e tenta de novo.'],
    },
    key: (device: string) => [`Falta ligar o leitor de fotografias neste ${device}.`, 'Podes escrever a página com o teclado, que funciona sem ele.'],
    serviceKey: ['O serviço da tua conta ainda não lê fotografias.', 'Até lá, podes escrever a página com o teclado.'],
  },
  menu: {
    more: 'Mais opções',
    keepWriting: 'Continuar a escrever',
    photographAgain: 'Fotografar de novo',
    chooseAnother: 'Escolher outra fotografia',
    delete: 'Apagar esta página',
    learningHelp: 'Ajudas para aprender',
  },
  deletion: {
    title: 'Apagar esta página?',
    photographed: 'A fotografia, a leitura e as marcas saem da Kelvra.',
    fileStays: 'O ficheiro que escolheste fica onde estava.',
    phoneCopyStays: 'A cópia que está nas fotografias do telemóvel fica lá.',
    cannotUndo: 'Não dá para desfazer.',
    written: 'As linhas e as marcas desta página saem da Kelvra. Não dá para desfazer.',
    confirm: 'Apagar',
    cancel: 'Cancelar',
    busy: 'Esta página está a ser lida. Espera que acabe e tenta de novo.',
    failed: 'Não consegui apagar. Tenta de novo.',
    deleted: 'A página foi apagada.',
  },
  images: {
    leftOut: 'Esta página veio de uma cópia sem as fotografias.',
    viewerHint: (phone: boolean): string =>
      phone
        ? 'Afasta dois dedos para ver mais de perto. Toca duas vezes para voltar.'
        : 'Faz duplo clique para ver mais de perto, e outra vez para voltar.',
    closeViewer: 'Fechar a fotografia',
    photograph: 'A fotografia da tua página',
    openViewer: 'Ver a fotografia inteira',
    ringed: (numbers: readonly number[]) => `${numbers.join(' ')}: ${numbers.length === 1 ? 'a linha marcada' : 'as linhas marcadas'} na fotografia da tua página`,
  },
};
