import { describe, expect, it } from 'vitest';
import { chapterHeading } from './ChapterText';

describe('chapter title blocks', () => {
  it.each([
    ['Capítulo VIII. Equações simples', { numeral: 'VIII', title: 'Equações simples' }],
    ['Capítulo 17 Frações', { numeral: '17', title: 'Frações' }],
    ['Capítulo XVII-M. Figuras para explorar', { numeral: 'XVII-M', title: 'Figuras para explorar' }],
    ['Equações simples', null],
    ['Capítulo sobre frações', null],
  ])('%s', (plain, expected) => expect(chapterHeading(plain)).toEqual(expected));
});
