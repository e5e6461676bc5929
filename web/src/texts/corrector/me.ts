// Words of Me's account and settings sections, and its language choice
// (English base, European Portuguese). `device` is the device word
// ("computer", "phone").

import { counted } from '../plural';

export const english = {
  meOf: 'Me ·',
  switchAccount: 'Switch account',
  leadInAccount: 'Only what your pages show. It is kept in your account, in plain sight, and you can delete it.',

  account: 'Account',
  offline: 'Offline: we show what this device knows.',
  devices: 'Devices',
  thisDevice: 'This device',
  lastUsed: 'Last used',
  enteredWith: 'You entered with',
  leave: 'Leave this account',
  removeHere: 'Remove this account from this device',
  saveCopyFirst: 'Save a copy first',
  removeWithoutSaving: 'Remove without saving',
  notCarried: 'Some pages of this account exist only on this device.',
  deleteAccount: 'Delete the account',
  deleteWarning:
    'Deleting the account deletes everything you did in Kelvra: the pages, the photographs, the readings and what you have learned, on every device. It cannot be undone. If you want to keep a copy, download it first.',
  deleteEverything: 'Delete everything',
  cancel: 'Cancel',

  usualMistakes: 'Where you usually go wrong · last 14 days',
  onPages: (pages: number) => counted(pages, 'page', 'pages'),
  yourPages: 'Your pages',
  forgetAll: 'Delete everything I know about you',
  forgetAllAsk: 'Delete everything I know about you?',
  forgetAllPages: (pages: number) =>
    `${counted(pages, 'page', 'pages')}, and what was learned from them, will be deleted. It cannot be undone.`,
  forgetting: (done: number, all: number) => `Deleting… ${done} of ${all}`,

  settings: 'Settings',
  learningHelp: 'Help for learning',
  learningHelpHint: 'Explanations, names of the steps, and practice',
  appearance: 'Appearance',
  light: 'Light',
  dark: 'Dark',
  likeThe: (device: string) => `Like the ${device}`,
  voice: 'Voice',
  female: 'Female',
  male: 'Male',
  language: 'Language',
  languageFailed: 'The language could not be changed: your account could not be reached.',
  tryAgain: 'Try again',
};

export const portuguese = {
  meOf: 'Eu ·',
  switchAccount: 'Trocar de conta',
  leadInAccount: 'Só o que as tuas páginas mostram. Está guardado na tua conta, à vista, e podes apagá-lo.',

  account: 'Conta',
  offline: 'Sem rede: mostramos o que este aparelho sabe.',
  devices: 'Aparelhos',
  thisDevice: 'Este aparelho',
  lastUsed: 'Usado pela última vez',
  enteredWith: 'Entraste com',
  leave: 'Sair desta conta',
  removeHere: 'Tirar esta conta deste aparelho',
  saveCopyFirst: 'Guardar uma cópia primeiro',
  removeWithoutSaving: 'Tirar sem guardar',
  notCarried: 'Algumas páginas desta conta só existem neste aparelho.',
  deleteAccount: 'Apagar a conta',
  deleteWarning:
    'Apagar a conta apaga tudo o que fizeste na Kelvra: as páginas, as fotografias, as leituras e o que aprendeste, em todos os aparelhos. Não se pode desfazer. Se queres guardar uma cópia, descarrega-a primeiro.',
  deleteEverything: 'Apagar tudo',
  cancel: 'Cancelar',

  usualMistakes: 'Onde costumas errar · últimos 14 dias',
  onPages: (pages: number) => counted(pages, 'página', 'páginas'),
  yourPages: 'As tuas páginas',
  forgetAll: 'Apagar tudo o que sei de ti',
  forgetAllAsk: 'Apagar tudo o que sei de ti?',
  forgetAllPages: (pages: number) =>
    pages === 1
      ? '1 página, e o que se aprendeu com ela, será apagada. Não se pode desfazer.'
      : `${pages} páginas, e o que se aprendeu com elas, serão apagadas. Não se pode desfazer.`,
  forgetting: (done: number, all: number) => `A apagar… ${done} de ${all}`,

  settings: 'Definições',
  learningHelp: 'Ajudas para aprender',
  learningHelpHint: 'Explicações, nomes dos passos, e prática',
  appearance: 'Aspeto',
  light: 'Claro',
  dark: 'Escuro',
  likeThe: (device: string) => `Como o ${device}`,
  voice: 'Voz',
  female: 'Feminina',
  male: 'Masculina',
  language: 'Idioma',
  languageFailed: 'Não foi possível mudar o idioma: não se conseguiu chegar à tua conta.',
  tryAgain: 'Tentar de novo',
};
