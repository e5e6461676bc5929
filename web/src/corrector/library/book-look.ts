// How each book of the library looks on its shelf: short title, cover
// colours, the emblem drawn on the cover and the lines under it. The key
// order is the shelf order. Only the books of the sample library have a row.
import type { CourseId } from './model';

export interface Emblem {
  w: number;
  h: number;
  // The drawing's inner SVG, stroked with the ink colour.
  svg: string;
}

export interface BookLook {
  short: string;
  signature: string;
  caption: string;
  // Inline markup.
  edition: string;
  en: { caption: string; edition: string; signature?: string };
  course: CourseId;
  background: string;
  ink: string;
  emblem: Emblem;
}

export const BOOK_LOOKS: Record<string, BookLook> = {
  b28: {
    short: 'Álgebra passo a passo',
    signature: 'M. Quintela',
    caption: 'Marta Quintela, 2026',
    edition: 'Amostra escrita para esta versão: cinco capítulos e as *respostas*.',
    en: { caption: 'Marta Quintela, 2026', edition: 'A sample written for this version: three chapters.' },
    course: 'algebra',
    background: '#1f3a5f',
    ink: '#f4e9d0',
    emblem: { w: 64, h: 40, svg: '<path d="M4 20h56M32 6v28M12 12l8 16M44 12l8 16"/>' },
  },
  b44: {
    short: 'Linhas e triângulos',
    signature: 'R. Amaral',
    caption: 'Rui Amaral, 2026',
    edition: 'Amostra escrita para esta versão.',
    en: { caption: 'Rui Amaral, 2026', edition: 'A sample written for this version.', signature: 'R. Amaral' },
    course: 'geometria',
    background: '#6b2d2d',
    ink: '#f7e7c6',
    emblem: { w: 56, h: 48, svg: '<path d="M6 42L28 6l22 36z"/><path d="M6 42h44"/>' },
  },
  b30: {
    short: 'Geometria a cores',
    signature: 'H. Vaz',
    caption: 'Helena Vaz, 2026',
    edition: 'Amostra escrita para esta versão, com figuras *a cores*.',
    en: { caption: 'Helena Vaz, 2026', edition: 'A sample written for this version, with figures *in colour*.' },
    course: 'geometria',
    background: '#f2d64b',
    ink: '#1d1d1d',
    emblem: { w: 48, h: 48, svg: '<circle cx="24" cy="24" r="18"/><path d="M6 24h36"/>' },
  },
  b33: {
    short: 'Um curso breve de geometria',
    signature: 'T. Pires e I. Lobo',
    caption: 'Tomás Pires e Inês Lobo, 2026',
    edition: 'Amostra escrita para esta versão.',
    en: { caption: 'Tomás Pires and Inês Lobo, 2026', edition: 'A sample written for this version.', signature: 'T. Pires and I. Lobo' },
    course: 'geometria',
    background: '#2f5d50',
    ink: '#eef3e8',
    emblem: { w: 52, h: 40, svg: '<path d="M4 36h44M10 36l14-28 14 28"/><circle cx="24" cy="8" r="3"/>' },
  },
  b59: {
    short: 'Contar, ligar e provar',
    signature: 'C. Nunes',
    caption: 'Clara Nunes, 2026',
    edition: 'Amostra escrita para esta versão, de licença aberta.',
    en: { caption: 'Clara Nunes, 2026', edition: 'A sample written for this version, under an open licence.' },
    course: 'matematica-discreta',
    background: '#3c2f58',
    ink: '#e9e2f7',
    emblem: { w: 56, h: 40, svg: '<circle cx="10" cy="20" r="5"/><circle cx="46" cy="8" r="5"/><circle cx="46" cy="32" r="5"/><path d="M15 18l26-8M15 22l26 8"/>' },
  },
};

// The courses of the library, in shelf order.
export const LIBRARY_COURSES: readonly CourseId[] = [
  'pre-algebra',
  'algebra',
  'geometria',
  'trigonometria',
  'logica',
  'pre-calculo',
  'calculo',
  'probabilidades',
  'estatistica',
  'matematica-discreta',
];
