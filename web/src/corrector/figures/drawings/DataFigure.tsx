// One renderer for every panel of a book figure and every data figure of a
// lesson: dispatch by the kind.
import type { ComponentType } from 'react';
import { commaList } from '../language';
import { MathLine } from './common';
import { barGroups, Bars, dotValues, DotPlot, Histogram, histogramClasses, Pie, pieSectors } from './charts';
import { Drawing, readDrawingPoints, type Box } from './drawing';
import { Graph } from './graph';
import type { HandleProps } from './handles';
import { Relation } from './relation';
import { Balance, balanceWeights, Tree, Venn } from './sets';
import { Table, tableRows } from './table';
import { LESSON_FIGURE_KINDS, LessonFigure, lessonPictures } from '../lesson';
import { LessonPictures } from '../lesson/picture';

export interface DataFigureProps extends HandleProps {
  kind: string;
  campos: Readonly<Record<string, string>>;
  // A box a drawing must include, so that it does not jump as values move.
  frame?: Box;
  // The built-in interaction named by the panel's `varia`.
  interaction?: string | null;
}

type Kind = ComponentType<DataFigureProps>;

const BOOK_KINDS: Record<string, Kind> = {
  grafico: Graph,
  desenho: Drawing,
  relacao: Relation,
  tabela: Table,
  barras: Bars,
  histograma: Histogram,
  circular: Pie,
  'diagrama-de-pontos': DotPlot,
  venn: Venn,
  arvore: Tree,
  balanca: Balance,
};

export const BOOK_FIGURE_KINDS: readonly string[] = Object.keys(BOOK_KINDS);

type Fields = Readonly<Record<string, string>>;

// The fields that make a "grafico" a book graph rather than a lesson graph.
const BOOK_GRAPH_FIELDS = ['funcoes', 'janela', 'eixos', 'grelha', 'pontos', 'retas', 'segmentos', 'curvas', 'titulo', 'marcas', 'textos', 'etiquetas', 'proporcao', 'tamanho'];
const is_book_graph = (campos: Fields): boolean => BOOK_GRAPH_FIELDS.some((f) => campos[f] !== undefined);

function AnyGraph(props: DataFigureProps) {
  return is_book_graph(props.campos) ? <Graph {...props} /> : <LessonFigure kind="grafico" campos={props.campos} />;
}

// The lesson-only kinds come after the book's own: a lesson "balanca" is the
// book balance.
const KINDS: Record<string, Kind> = {
  ...Object.fromEntries(LESSON_FIGURE_KINDS.map((kind) => [kind, LessonFigure])),
  ...BOOK_KINDS,
  grafico: AnyGraph,
};

// Whether a panel has anything to draw: a drawing without points, a chart
// with an unreadable item or without values gives nothing at all.
const HAS_CONTENT: Record<string, (campos: Fields, interaction: string | null | undefined) => boolean> = {
  desenho: (c) => readDrawingPoints(c.pontos).size > 0,
  relacao: (c) => commaList(c.objetos).length > 0 || commaList(c.imagens).length > 0,
  tabela: (c) => tableRows(c.linhas).length > 0,
  barras: (c) => barGroups(c.barras) !== null,
  histograma: (c) => histogramClasses(c.classes) !== null,
  circular: (c) => pieSectors(c.setores).length > 0,
  'diagrama-de-pontos': (c, interaction) => interaction === 'edita' || dotValues(c.valores).size > 0,
  balanca: (c) => balanceWeights(c.esquerda).length > 0 || balanceWeights(c.direita).length > 0,
  ...Object.fromEntries(LESSON_FIGURE_KINDS.filter((kind) => !(kind in BOOK_KINDS)).map((kind) => [kind, (c: Fields) => lessonPictures(kind, c) !== null])),
  grafico: (c) => is_book_graph(c) || lessonPictures('grafico', c) !== null,
};

// The rule under a drawing, "×" as a times sign and "·" as a dot.
export function ruleLatex(rule: string): string {
  return rule.replace(/×/g, '\\times ').replace(/·/g, '\\cdot ');
}

// A lesson kind's pictures are made once: they tell whether there is
// anything to draw, and are what is drawn.
const drawn_as_lesson = (kind: string, campos: Fields) => KINDS[kind] === LessonFigure || (kind === 'grafico' && !is_book_graph(campos));

export function DataFigure(props: DataFigureProps) {
  const Drawn = Object.prototype.hasOwnProperty.call(KINDS, props.kind) ? KINDS[props.kind] : undefined;
  if (Drawn === undefined) return null;
  const pictures = drawn_as_lesson(props.kind, props.campos) ? lessonPictures(props.kind, props.campos) : undefined;
  if (pictures === null) return null;
  if (pictures === undefined && HAS_CONTENT[props.kind]?.(props.campos, props.interaction) === false) return null;
  const rule = props.campos.regra?.trim();
  return (
    <div className="cx-data-figure" data-kind={props.kind}>
      {pictures !== undefined ? <LessonPictures kind={props.kind} pictures={pictures} /> : <Drawn {...props} />}
      {rule !== undefined && rule !== '' && (
        <p className="cx-figure-rule">
          <MathLine text={`$${ruleLatex(rule)}$`} />
        </p>
      )}
    </div>
  );
}

export default DataFigure;
