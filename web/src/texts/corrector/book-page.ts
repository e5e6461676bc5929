// Words of the reader's page lines (English base, European Portuguese).

export const english = {
  chapterEyebrow: (numeral: string) => `Chapter ${numeral}`,
  theAuthor: 'The author',
  axiom: (n: number) => `Axiom ${n}`,
  right: 'Right',
  solving: 'Solving',
  solve: 'Solve',
};

export const portuguese: Partial<typeof english> = {
  chapterEyebrow: (numeral) => `Capítulo ${numeral}`,
  theAuthor: 'O autor',
  axiom: (n) => `Axioma ${n}`,
  right: 'Certo',
  solving: 'A resolver',
  solve: 'Resolver',
};
