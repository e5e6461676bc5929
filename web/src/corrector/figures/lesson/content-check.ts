// The build's check of a lesson's data figure: a kind the renderer draws,
// fields that are texts, each one a field its kind reads and readable by
// its rule, so that no figure silently falls back to its defaults.
import { compileTyped } from '../../../notation/evaluate';
import { commaList, namedPoints, readFigureNumber } from '../language/text';
import { elementList, lessonFunctions, readJump, readNumberField } from './fields';
import { readFormula } from './truth';

type Rule = (text: string) => boolean;

const integer: Rule = (t) => readFigureNumber(t.replace(/\s+/g, '')) !== null;
const number: Rule = (t) => readNumberField(t) !== null;
const value: Rule = (t) => readFigureNumber(t) !== null;
const text: Rule = () => true;
const integers: Rule = (t) => commaList(t).length > 0 && commaList(t).every(integer);
const numbers: Rule = (t) => commaList(t).length > 0 && commaList(t).every(value);
const elements: Rule = (t) => elementList(t).length > 0;
const words = (...allowed: string[]): Rule => (t) => commaList(t).length > 0 && commaList(t).every((w) => allowed.includes(w));
const word = (...allowed: string[]): Rule => (t) => allowed.includes(t.trim());
const points: Rule = (t) => {
  const found = namedPoints(t);
  return found.length > 0 && found.every((p) => readFigureNumber(p.pair.x) !== null && readFigureNumber(p.pair.y) !== null);
};
const functions: Rule = (t) => lessonFunctions(t).length > 0 && lessonFunctions(t).every((f) => compileTyped(f) !== null);
const formula: Rule = (t) => readFormula(t) !== null;
const jump: Rule = (t) => readJump(t) !== null;
const weights: Rule = (t) => commaList(t).every((item) => readFigureNumber(/^(.+?):\s*(.+)$/.exec(item)?.[2] ?? item) !== null);
const STEP_WORDS = ['segmento', 'reta', 'circulo', 'ponto', 'triangulo', 'angulo', 'acima', 'abaixo', 'esquerda', 'direita'];
const steps: Rule = (t) => commaList(t).length > 0 && commaList(t).every((s) => STEP_WORDS.includes(s.split(/\s+/)[0]));

// The fields each kind reads, with the rule its text must satisfy.
export const LESSON_FIGURE_FIELDS: Readonly<Record<string, Readonly<Record<string, Rule>>>> = {
  // A lesson may name the rule the swap shows; the picture does not draw it.
  virar: { a: integer, b: integer, regra: text },
  grupos: { filas: integers, antes: text, depois: text },
  // The count of steps a lesson may name beside the first; the picture draws the first.
  escada: { primeiro: integer, n: integer },
  zero: { a: integer },
  retangulo: { linhas: integer, colunas: integer, regra: text },
  pontos: { linhas: integer, colunas: integer, pontos: integer },
  distribuir: { linhas: integer, partes: integers },
  reta: { de: value, ate: value, marca: numbers, salto: jump, passo: value, vertical: word('sim', 'não') },
  caixa: { linhas: integer, colunas: integer, camadas: integer },
  balanca: { esquerda: weights, direita: weights, equilibrio: word('sim', 'não') },
  'quadrado-da-soma': { a: integer, b: integer },
  conjuntos: { a: elements, b: elements, c: elements, d: elements, e: elements, nomes: text, universo: elements, mostra: words('disjoint', 'reuniao', 'encaixados', 'intersecao', 'complementar') },
  emparelhar: { a: elements, b: elements, nomes: text },
  // Anything but "soltos", an empty field included, draws the bundles.
  molhos: { numero: integer, base: integer, mostra: word('soltos', '') },
  sucessores: { de: integer, ate: integer },
  circulo: { diametro: text, mostra: word('area', 'perimetro') },
  cubo: { aresta: integer },
  potencia: { coeficiente: text, base: text, expoente: text },
  construcao: { pontos: points, passos: steps },
  triangulo: { lados: (t) => commaList(t).length === 3 && numbers(t), mostra: words('angulos', 'angulo-reto') },
  referencial: { de: value, ate: value, pontos: points },
  sombras: { altura: number, sombra: number, outra: number },
  pitagoras: { a: number, b: number },
  'pitagoras-bhaskara': { a: number, b: number },
  'poligonos-no-circulo': { lados: integers },
  'cone-cortado': { cortes: words('circulo', 'elipse', 'parabola', 'hiperbole') },
  eratostenes: { angulo: number },
  'triangulo-na-esfera': { angulos: numbers },
  'retangulo-de-ouro': { cortes: integer },
  'circulo-trigonometrico': { angulo: value },
  grafico: { funcao: functions, de: value, ate: value },
  radiano: { raio: text },
  'esfera-no-cilindro': { raio: text },
  'tabela-de-dupla-entrada': { linhas: (t) => commaList(t).length > 0, colunas: (t) => commaList(t).length > 0, operacao: word('soma', 'produto', 'par'), marca: text },
  'tabela-de-verdade': { formula },
};

// The faults of one data figure block ({kind, campos}), in the build's words.
export function checkDataFigure(figure: unknown): string[] {
  if (typeof figure !== 'object' || figure === null) return ['the data figure is not an object'];
  const { kind, campos } = figure as { kind?: unknown; campos?: unknown };
  if (typeof kind !== 'string' || !Object.prototype.hasOwnProperty.call(LESSON_FIGURE_FIELDS, kind)) return [`the data figure kind ${JSON.stringify(kind)} is not one the lessons draw`];
  if (typeof campos !== 'object' || campos === null || Array.isArray(campos)) return [`the data figure "${kind}" has no fields`];
  const rules = LESSON_FIGURE_FIELDS[kind];
  const faults: string[] = [];
  for (const [field, given] of Object.entries(campos)) {
    const rule = Object.prototype.hasOwnProperty.call(rules, field) ? rules[field] : undefined;
    if (rule === undefined) faults.push(`the data figure "${kind}" does not read the field "${field}"`);
    else if (typeof given !== 'string') faults.push(`the field "${field}" of the data figure "${kind}" is not a text`);
    else if (!rule(given)) faults.push(`the field "${field}" of the data figure "${kind}" cannot be read: ${JSON.stringify(given)}`);
  }
  return faults;
}
