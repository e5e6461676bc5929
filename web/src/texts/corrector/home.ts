// Words of the corrector's home screens (English base, European Portuguese):
// the home screen, the page list and the keeping screen. The row labels,
// filters and week headings live beside the rules that choose them.
import { filterWords, rowWords, weekWords } from '../../corrector/home/summaries';

const decimal = (n: number, comma: boolean) => {
  const text = (Math.round(n * 10) / 10).toFixed(1);
  return comma ? text.replace('.', ',') : text;
};

export const english = {
  // Home
  today: 'Today',
  choosePhotograph: 'Choose a photograph',
  photographNotebook: 'Photograph your notebook',
  keyboard: 'Keyboard',
  noPagesLead: 'Photograph a page of your working or write it with the keyboard, and I will check it line by line.',
  leftToCorrect: 'Left to correct',
  seeWhy: 'See why',
  seePage: 'See the page',
  toPractise: 'To practise',
  wentWrong: (pages: number) =>
    `It went wrong on ${pages} ${pages === 1 ? 'page' : 'pages'} in the last 14 days.`,
  exercises: (count: number) => `${count} ${count === 1 ? 'exercise' : 'exercises'}`,
  allWithMistakes: (count: number) => `See all ${count} pages with mistakes`,
  openedIn: (seconds: number) => `Opened in ${decimal(seconds, false)} s`,
  dragHere: 'Drag the photograph of your work here',
  dropHere: 'Drop the photograph here',
  places: 'Places',
  notebook: 'Notebook',
  // Page list
  yourPages: 'Your pages',
  noPagesYet: 'No pages yet. The first one appears here after you choose it or write it.',
  noPagesYetPhone: 'No pages yet. The first one appears here after you photograph it.',
  noPagesLikeThat: 'No pages like that.',
  photographed: 'Photographed',
  read: 'Read',
  listFooter: 'One exercise per page and good light help me read.',
  byHand: 'Written by hand',
  typed: 'Typed',
  row: rowWords.en,
  filters: filterWords.en,
  weeks: weekWords.en,
  // Keeping
  saving: 'Saving',
  savingPhotograph: 'Saving the photograph.',
  notSaved: "I couldn't save the photograph.",
  back: 'Back',
  tryAgain: 'Try again',
};

export const portuguese: Partial<typeof english> = {
  today: 'Hoje',
  choosePhotograph: 'Escolher uma fotografia',
  photographNotebook: 'Fotografar o caderno',
  keyboard: 'Teclado',
  noPagesLead: 'Fotografa uma página da tua resolução ou escreve-a com o teclado, e eu confiro-a linha a linha.',
  leftToCorrect: 'Ficou por corrigir',
  seeWhy: 'Ver porquê',
  seePage: 'Ver a página',
  toPractise: 'Para treinar',
  wentWrong: (pages: number) =>
    `Correu mal em ${pages} ${pages === 1 ? 'página' : 'páginas'} nos últimos 14 dias.`,
  exercises: (count: number) => `${count} ${count === 1 ? 'exercício' : 'exercícios'}`,
  allWithMistakes: (count: number) => `Ver as ${count} páginas com erros`,
  openedIn: (seconds: number) => `Aberta em ${decimal(seconds, true)} s`,
  dragHere: 'Arrasta para aqui a fotografia da tua resolução',
  dropHere: 'Larga a fotografia aqui',
  places: 'Lugares',
  notebook: 'Caderno',
  yourPages: 'As tuas páginas',
  noPagesYet: 'Ainda não há páginas. A primeira aparece aqui depois de a escolheres ou de a escreveres.',
  noPagesYetPhone: 'Ainda não há páginas. A primeira aparece aqui depois de a fotografares.',
  noPagesLikeThat: 'Não há páginas assim.',
  photographed: 'Fotografada',
  read: 'Ler',
  listFooter: 'Um exercício por página e boa luz ajudam-me a ler.',
  byHand: 'Escrita à mão',
  typed: 'Escrita no teclado',
  row: rowWords.pt,
  filters: filterWords.pt,
  weeks: weekWords.pt,
  saving: 'A guardar',
  savingPhotograph: 'A guardar a fotografia.',
  notSaved: 'Não consegui guardar a fotografia.',
  back: 'Voltar',
  tryAgain: 'Tentar de novo',
};
