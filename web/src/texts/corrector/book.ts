// Words of the book screen (English base, European Portuguese).

export const english = {
  // The Portuguese edition's credit line, in its own language.
  translation: 'Tradução: equipa Kelvra.',
  continueReading: 'Continue reading',
  startReading: 'Start reading',
  listen: 'Listen to the book',
  licence: "This book's licence",
  proposition32: 'Proposition 32, in three books',
  chapters: 'Chapters',
  seeAll: 'See all the chapters',
  seeLess: 'See less',
  withVoice: 'With voice',
  readingArticle: (article: string, last: string) => `Reading · article ${article} of ${last}`,
  ideas: 'The ideas of this book',
  ideasLine: 'Where each idea appears again, in other books and other courses',
};

export type BookScreenWords = typeof english;

export const portuguese: BookScreenWords = {
  translation: 'Tradução: equipa Kelvra.',
  continueReading: 'Continuar a ler',
  startReading: 'Começar a ler',
  listen: 'Ouvir o livro',
  licence: 'A licença deste livro',
  proposition32: 'Proposição 32, em três livros',
  chapters: 'Capítulos',
  seeAll: 'Ver todos os capítulos',
  seeLess: 'Ver menos',
  withVoice: 'Com voz',
  readingArticle: (article: string, last: string) => `A ler · artigo ${article} de ${last}`,
  ideas: 'As ideias deste livro',
  ideasLine: 'Onde cada ideia volta a aparecer, noutros livros e noutros cursos',
};
