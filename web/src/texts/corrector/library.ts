// Words of the library screen, its covers and the sample label the library's
// screens share (English base, European Portuguese).

export const english = {
  library: 'Library',
  title: 'The books, in English',
  lead: "The classics that taught mathematics to generations and today's open books, in their authors' own words. Reading belongs to everyone.",
  sample: 'Sample content written for this version',
  reading: 'Reading',
  continueReading: 'Continue reading',
  chapter: 'Chapter',
  article: 'article',
  of: 'of',
  theAuthor: 'The author',
  and: ' and ',
  courses: 'Courses',
  cover: (title: string, signature: string) => `Cover: ${title}, ${signature}`,
  courseTitles: {
    'pre-algebra': 'Pre-algebra',
    algebra: 'Algebra',
    geometria: 'Geometry',
    trigonometria: 'Trigonometry',
    logica: 'Logic',
    'pre-calculo': 'Precalculus',
    calculo: 'Calculus',
    probabilidades: 'Probability',
    estatistica: 'Statistics',
    'matematica-discreta': 'Discrete mathematics',
  } as Record<string, string>,
};

export type LibraryWords = typeof english;

export const portuguese: LibraryWords = {
  library: 'Biblioteca',
  title: 'Os livros, em português',
  lead: 'Os clássicos que ensinaram matemática a gerações e os livros abertos de hoje, traduzidos pela Kelvra. Ler é de todos.',
  sample: 'Conteúdo de amostra escrito para esta versão',
  reading: 'A ler',
  continueReading: 'Continuar a ler',
  chapter: 'Capítulo',
  article: 'artigo',
  of: 'de',
  theAuthor: 'O autor',
  and: ' e ',
  courses: 'Cursos',
  cover: (title: string, signature: string) => `Capa: ${title}, ${signature}`,
  courseTitles: {
    'pre-algebra': 'Pré-álgebra',
    algebra: 'Álgebra',
    geometria: 'Geometria',
    trigonometria: 'Trigonometria',
    logica: 'Lógica',
    'pre-calculo': 'Pré-cálculo',
    calculo: 'Cálculo',
    probabilidades: 'Probabilidades',
    estatistica: 'Estatística',
    'matematica-discreta': 'Matemática discreta',
  },
};
