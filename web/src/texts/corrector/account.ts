// Words of the corrector's account: the sign-in screen, its e-mail and code
// forms, removing an account from this device, and the service's refusals
// (English base, European Portuguese).
import { plural } from '../plural';

const EXAMPLE_ADDRESS = 'ana@exemplo.pt';

export const english = {
  title: 'Enter or create an account',
  knownTitle: 'Accounts on this device',
  knownLead: "Each account has its own pages, kept in the account, on Kelvra's servers. None sees another's.",
  pagesCount: (n: number) => `${n} ${plural(n, 'page', 'pages')}`,
  choosingAsks: 'Choosing an account asks for the code we send to it, as always.',
  // Pages made here before any account: they wait for the first account
  // that enters, which is asked whether to keep them.
  devicePagesWait: (n: number) =>
    n === 1
      ? 'The page already on this device is kept here. Enter an account and you can save it to that account.'
      : `The ${n} pages already on this device are kept here. Enter an account and you can save them to that account.`,
  anotherAccount: 'Enter with another account',
  removeOne: 'Remove an account from this device',
  enteredByPhone: 'This account entered with a phone number. Enter with its email instead.',

  emailLead:
    'With your email. We send you a 6-digit code: there is no password to keep. If you have no account yet, it is made when you enter.',
  email: 'Email',
  example: EXAMPLE_ADDRESS,
  sendCode: 'Send the code',
  sending: 'Sending…',

  emailTitle: 'Your account needs an email',
  leave: 'Leave this account',

  sentTo: 'We sent a code to',
  writeItHere: 'Write it here. Not in your inbox? Look in Junk or Spam.',
  codeField: '6-digit code',
  enter: 'Enter',
  entering: 'Entering…',
  sendAnother: 'Send another code',
  sendAnotherIn: (seconds: number) => `Send another code in ${seconds} s`,
  backToAccounts: 'Back to the accounts',
  otherEmail: 'Use another email',

  removeTitle: 'Remove the account',
  fromDevice: 'from this device?',
  removeLead: 'Its pages stay in the account: entering again brings them back.',
  othersStay: 'The other accounts on this device do not change.',
  removeDeletes: 'Its pages on this device were never saved to the account: removing it deletes them.',
  remove: 'Remove',
  cancel: 'Cancel',

  movedTitle: 'Your pages are in your account',
  movedText:
    'The pages that were already on this device have moved to the account you entered with. Another account that enters here starts without them.',
  seePages: 'See the pages',

  offerTitle: 'Do you have a copy of your pages?',
  offerText: 'Your account has no pages yet. If you saved a copy, you can restore it now, or later in Me.',
  restoreCopy: 'Restore a copy',
  startWithout: 'Start without it',

  refusals: {
    contact: `Write an email address, like ${EXAMPLE_ADDRESS}.`,
    taken: 'That email already belongs to another account. Write another, or enter with that account.',
    wait: (seconds: number) => `We sent a code a moment ago. You can ask for another in ${seconds} seconds.`,
    too_many: 'You asked for many codes in a row. Wait an hour before asking for another.',
    offline: "Kelvra couldn't be reached. Make sure you are online and try again.",
    code: (left: number) =>
      left > 1
        ? `That is not the code. You can try ${left} more times.`
        : left === 1
          ? 'That is not the code. You can try once more.'
          : 'That is not the code, and it was the last try. Ask for a new code.',
    spent: 'That code no longer works. Ask for a new code.',
    late: 'More than 10 minutes have passed since the code was sent. Ask for a new code.',
    closed: 'This account was closed.',
    old: 'This version of Kelvra is no longer accepted. Update it to go on.',
    send: "The code couldn't be sent. Try again in a moment.",
    limit: 'Many codes have been asked for from this network today. Try tomorrow, or from another network.',
    // The question about the pages made before an account is no longer
    // open: it was answered already.
    unasked: "The question about this device's pages was already answered.",
    general: "Kelvra couldn't answer. Try again in a moment.",
  },
};

export const portuguese = {
  title: 'Entrar ou criar conta',
  knownTitle: 'Contas neste aparelho',
  knownLead: 'Cada conta tem as suas páginas, guardadas na conta, nos servidores da Kelvra. Nenhuma vê as de outra.',
  pagesCount: (n: number) => `${n} ${plural(n, 'página', 'páginas')}`,
  choosingAsks: 'Escolher uma conta pede o código que lhe enviamos, como sempre.',
  devicePagesWait: (n: number) =>
    n === 1
      ? 'A página que já está neste aparelho fica aqui guardada. Entra numa conta e podes guardá-la nessa conta.'
      : `As ${n} páginas que já estão neste aparelho ficam aqui guardadas. Entra numa conta e podes guardá-las nessa conta.`,
  anotherAccount: 'Entrar com outra conta',
  removeOne: 'Tirar uma conta deste aparelho',
  enteredByPhone: 'Esta conta entrou com um número de telefone. Entra com o email dela.',

  emailLead:
    'Com o teu email. Enviamos-te um código de 6 algarismos: não há palavra-passe para guardar. Se ainda não tens conta, é criada quando entrares.',
  email: 'Email',
  sendCode: 'Enviar o código',
  sending: 'A enviar…',

  emailTitle: 'A tua conta precisa de um email',
  leave: 'Sair desta conta',

  sentTo: 'Enviámos um código para',
  writeItHere: 'Escreve-o aqui. Não está na caixa de entrada? Procura no lixo ou no spam.',
  codeField: 'Código de 6 algarismos',
  enter: 'Entrar',
  entering: 'A entrar…',
  sendAnother: 'Enviar outro código',
  sendAnotherIn: (seconds: number) => `Enviar outro código daqui a ${seconds} s`,
  backToAccounts: 'Voltar às contas',
  otherEmail: 'Usar outro email',

  removeTitle: 'Tirar a conta',
  fromDevice: 'deste aparelho?',
  removeLead: 'As páginas ficam na conta: entrar de novo trá-las de volta.',
  othersStay: 'As outras contas deste aparelho não mudam.',
  removeDeletes: 'As páginas dela neste aparelho nunca foram guardadas na conta: tirá-la apaga-as.',
  remove: 'Tirar',
  cancel: 'Cancelar',

  movedTitle: 'As tuas páginas estão na tua conta',
  movedText:
    'As páginas que já estavam neste aparelho passaram para a conta com que entraste. Outra conta que entre aqui começa sem elas.',
  seePages: 'Ver as páginas',

  offerTitle: 'Tens uma cópia das tuas páginas?',
  offerText: 'A tua conta ainda não tem páginas. Se guardaste uma cópia, podes repô-la agora, ou mais tarde em Eu.',
  restoreCopy: 'Repor uma cópia',
  startWithout: 'Começar sem ela',

  refusals: {
    contact: `Escreve um endereço de email, como ${EXAMPLE_ADDRESS}.`,
    taken: 'Esse email já pertence a outra conta. Escreve outro, ou entra com essa conta.',
    wait: (seconds: number) => `Enviámos um código há pouco. Podes pedir outro daqui a ${seconds} segundos.`,
    too_many: 'Pediste muitos códigos seguidos. Espera uma hora antes de pedir outro.',
    offline: 'Não foi possível ligar à Kelvra. Confirma que tens internet e tenta outra vez.',
    code: (left: number) =>
      left > 1
        ? `Não é esse o código. Podes tentar mais ${left} vezes.`
        : left === 1
          ? 'Não é esse o código. Podes tentar mais uma vez.'
          : 'Não é esse o código, e era a última tentativa. Pede um código novo.',
    spent: 'Esse código já não serve. Pede um código novo.',
    late: 'Passaram mais de 10 minutos desde que o código foi enviado. Pede um código novo.',
    closed: 'Esta conta foi fechada.',
    old: 'Esta versão da Kelvra já não é aceite. Atualiza-a para continuar.',
    send: 'Não foi possível enviar o código. Tenta outra vez daqui a pouco.',
    limit: 'Pediram-se muitos códigos desta rede hoje. Tenta amanhã, ou a partir de outra rede.',
    unasked: 'A pergunta sobre as páginas deste aparelho já foi respondida.',
    general: 'A Kelvra não conseguiu responder. Tenta outra vez daqui a pouco.',
  },
};
