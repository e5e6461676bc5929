// One data figure of every lesson kind, with the fields each edition of the
// lessons writes: content can take them as they stand.
import type { LessonBlock } from '../../lessons/model';

export type Edition = 'pt' | 'en';

export interface LessonFigureSample {
  kind: string;
  campos: Record<Edition, Record<string, string>>;
}

const same = (campos: Record<string, string>): Record<Edition, Record<string, string>> => ({ pt: campos, en: campos });

export const LESSON_FIGURE_SAMPLES: readonly LessonFigureSample[] = [
  { kind: 'virar', campos: same({ a: '4', b: '3' }) },
  { kind: 'grupos', campos: same({ filas: '3, 3, 2', antes: '3 + 3 + 2', depois: '3 + (3 + 2)' }) },
  { kind: 'escada', campos: same({ primeiro: '4' }) },
  { kind: 'zero', campos: same({ a: '5' }) },
  { kind: 'retangulo', campos: same({ linhas: '3', colunas: '5', regra: '3 × 5 = 5 × 3' }) },
  { kind: 'pontos', campos: same({ linhas: '2', colunas: '3', pontos: '4' }) },
  { kind: 'distribuir', campos: same({ linhas: '3', partes: '2, 4' }) },
  { kind: 'reta', campos: same({ de: '-3', ate: '6', marca: '-2, 4' }) },
  { kind: 'caixa', campos: same({ linhas: '2', colunas: '4', camadas: '3' }) },
  { kind: 'balanca', campos: { pt: { esquerda: 'x: 3, 2', direita: '5' }, en: { esquerda: 'x: 3, 2', direita: '5' } } },
  { kind: 'quadrado-da-soma', campos: same({ a: '3', b: '2' }) },
  {
    kind: 'conjuntos',
    campos: {
      pt: { a: '2, 4, 6, 8', b: '3, 6, 9', nomes: 'Pares, Múltiplos de 3', universo: '1, 2, 3, 4, 5, 6, 7, 8, 9', mostra: 'reuniao, intersecao' },
      en: { a: '2, 4, 6, 8', b: '3, 6, 9', nomes: 'Even, Multiples of 3', universo: '1, 2, 3, 4, 5, 6, 7, 8, 9', mostra: 'reuniao, intersecao' },
    },
  },
  {
    kind: 'emparelhar',
    campos: {
      pt: { a: 'Ana, Rui, Eva, Zé', b: '4', nomes: 'Pessoas, Cadeiras' },
      en: { a: 'Ann, Ray, Eve, Joe', b: '4', nomes: 'People, Chairs' },
    },
  },
  { kind: 'molhos', campos: same({ numero: '23', base: '2' }) },
  { kind: 'sucessores', campos: same({ de: '0', ate: '6' }) },
  { kind: 'circulo', campos: same({ diametro: 'd', mostra: 'perimetro' }) },
  { kind: 'cubo', campos: same({ aresta: '3' }) },
  { kind: 'potencia', campos: same({ coeficiente: '3', base: 'a', expoente: '4' }) },
  { kind: 'construcao', campos: same({ pontos: 'A(0, 0); B(4, 0)', passos: 'segmento AB, circulo A AB, circulo B AB, ponto C = A ∩ B, acima, segmento AC, segmento BC, triangulo ABC' }) },
  { kind: 'triangulo', campos: same({ lados: '3, 4, 5', mostra: 'angulo-reto' }) },
  { kind: 'referencial', campos: same({ de: '-4', ate: '4', pontos: 'A(1, 2); B(-3, 1); C(2, -2)' }) },
  { kind: 'sombras', campos: same({ altura: '2', sombra: '3', outra: '12' }) },
  { kind: 'pitagoras', campos: same({ a: '3', b: '4' }) },
  { kind: 'pitagoras-bhaskara', campos: same({ a: '2', b: '5' }) },
  { kind: 'poligonos-no-circulo', campos: same({ lados: '6, 12' }) },
  { kind: 'cone-cortado', campos: same({ cortes: 'circulo, elipse, parabola, hiperbole' }) },
  { kind: 'eratostenes', campos: same({ angulo: '7,2' }) },
  { kind: 'triangulo-na-esfera', campos: same({ angulos: '90, 90, 90' }) },
  { kind: 'retangulo-de-ouro', campos: same({ cortes: '5' }) },
  { kind: 'circulo-trigonometrico', campos: same({ angulo: '150' }) },
  { kind: 'grafico', campos: same({ funcao: 'sen(x), cos(x)', de: '-2π', ate: '2π' }) },
  { kind: 'radiano', campos: same({ raio: 'r' }) },
  { kind: 'esfera-no-cilindro', campos: same({ raio: 'r' }) },
  { kind: 'tabela-de-dupla-entrada', campos: same({ linhas: '1, 2, 3, 4, 5, 6', colunas: '1, 2, 3, 4, 5, 6', operacao: 'soma', marca: '7' }) },
  { kind: 'tabela-de-verdade', campos: same({ formula: 'p ⇒ q' }) },
];

// The samples as lesson blocks of one edition.
export function sampleFigureBlocks(edition: Edition): LessonBlock[] {
  return LESSON_FIGURE_SAMPLES.map((s) => ({ tipo: 'figura-de-dados', kind: s.kind, campos: { ...s.campos[edition] } }));
}
