// Words of writing to the team (English base, European Portuguese).

export const english = {
  title: 'Talk to us',
  lead: 'Write what is happening. We answer at',
  message: 'Your message',
  send: 'Send',
  sending: 'Sending…',
  sentWith: 'Sent with the message',
  number: 'Your Kelvra number',
  yourKelvra: 'The Kelvra you have',
  from: 'Where you are writing from',
  fromHelp: 'Help',
  noPages: 'None of your pages is sent.',
  sent: 'Message sent',
  writeAnother: 'Write another',
  refusals: {
    help_limit: 'You have already sent three messages today. The team has them all; tomorrow you can write another.',
    help_empty: 'Write your message before sending it.',
    help_long: 'The message is over 2000 letters. Shorten it a little and send it again.',
    offline: "Kelvra couldn't be reached. The message stays here: send it when you are online.",
    general: (address: string) => `Enter your account, or try again in a moment. If it still fails, write to ${address}.`,
  },
  signedOut: 'Without an account, or unable to enter, write to us at this address.',
  copy: 'Copy',
  copied: 'Copied',
  contacts: 'Contacts on the site',
};

export type TalkWords = typeof english;

export const portuguese: TalkWords = {
  title: 'Fala connosco',
  lead: 'Escreve o que se passa. Respondemos para',
  message: 'A tua mensagem',
  send: 'Enviar',
  sending: 'A enviar…',
  sentWith: 'Vai com a mensagem',
  number: 'O teu número Kelvra',
  yourKelvra: 'A Kelvra que tens',
  from: 'De onde escreves',
  fromHelp: 'Ajuda',
  noPages: 'Nenhuma das tuas páginas é enviada.',
  sent: 'Mensagem enviada',
  writeAnother: 'Escrever outra',
  refusals: {
    help_limit: 'Já enviaste três mensagens hoje. A equipa tem-nas todas; amanhã podes escrever outra.',
    help_empty: 'Escreve a tua mensagem antes de a enviares.',
    help_long: 'A mensagem tem mais de 2000 letras. Encurta-a um pouco e envia-a outra vez.',
    offline: 'Não foi possível ligar à Kelvra. A mensagem fica aqui: envia-a quando tiveres internet.',
    general: (address: string) => `Entra na tua conta, ou tenta outra vez daqui a pouco. Se continuar a falhar, escreve para ${address}.`,
  },
  signedOut: 'Sem conta, ou sem conseguir entrar, escreve-nos para este endereço.',
  copy: 'Copiar',
  copied: 'Copiado',
  contacts: 'Contactos no site',
};
