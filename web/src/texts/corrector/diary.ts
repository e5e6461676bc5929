// Words of the reading diary (English base, European Portuguese).

export const english = {
  chapter: (numero: string) => `Chapter ${numero}`,
  title: 'Reading diary',
  lead: 'What you asked, where, and what changed in your book.',
  shownCard: 'How the book is shown to you',
  fromArticle: (article: string) => `, from article ${article} on`,
  authorsView: 'See the book as the authors wrote it',
  backToChanges: 'Back to your changes',
  notLost: 'Your changes are not lost: they come back whenever you like.',
  nothingYet: "You haven't asked anything in this book yet.",
  nothingHint:
    'On the page, select a sentence to ask about it. What you ask stays here, with the place it was asked, and you go back there with one tap.',
  today: 'Today',
  article: (article: string) => `Article ${article}`,
  noArticle: 'Chapter',
  examples: 'examples',
  sentenceChanged: 'the sentence changed',
  off: 'off',
};

export const portuguese: Partial<typeof english> = {
  chapter: (numero) => `Capítulo ${numero}`,
  title: 'Diário de leitura',
  lead: 'O que perguntaste, onde, e o que mudou no teu livro.',
  shownCard: 'Como o livro te é mostrado',
  fromArticle: (article) => `, desde o artigo ${article}`,
  authorsView: 'Ver o livro como os autores o escreveram',
  backToChanges: 'Voltar às tuas mudanças',
  notLost: 'As tuas mudanças não se perdem: voltam quando quiseres.',
  nothingYet: 'Ainda não perguntaste nada neste livro.',
  nothingHint:
    'Na página, seleciona uma frase para lhe perguntar. O que perguntares fica aqui, com o sítio onde foi, e voltas lá com um toque.',
  today: 'Hoje',
  article: (article) => `Artigo ${article}`,
  noArticle: 'Capítulo',
  examples: 'exemplos',
  sentenceChanged: 'a frase mudou',
  off: 'desligado',
};
